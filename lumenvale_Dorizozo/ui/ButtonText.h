// Button texts that are shown as written. Buttons, checkboxes and menu entries read a lone '&'
// as the mark of a keyboard mnemonic: it vanishes from the text and makes Alt plus the next
// letter press the button.
#pragma once

#include <QString>

namespace ButtonText {

// The text to give a button so that every '&' in it shows as an ampersand.
QString literal(const QString &text);
// What a button with this text shows: "&&" as '&', a mnemonic's '&' dropped. For the buttons
// that draw their text themselves.
QString shown(const QString &buttonText);

} // namespace ButtonText
