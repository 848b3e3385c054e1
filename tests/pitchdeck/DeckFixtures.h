// Pitch decks for the tests and the bench, written with QPdfWriter: letter pages that each say
// their number, on a painted background or on none at all.
#pragma once

#include <QByteArray>

namespace DeckFixtures {

// pageCount letter pages; with paintBackground false the pages paint only their text.
QByteArray deck(int pageCount, bool paintBackground = true);

} // namespace DeckFixtures
