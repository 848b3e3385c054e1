// Stored outreach messages are plain text or a JSON object whose "full_text" member holds the
// text; what is shown and copied is the text alone.
#pragma once

#include <QString>

// The "full_text" string of a message stored as a JSON object, else the message unchanged.
QString extractText(const QString &message);
