// Links that come from data (investor rows, company records): a bare "example.com" becomes
// "https://example.com", and only http and https addresses with a host are ever opened.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace WebLinks {

// The address to open for a stored link text: "https://" is put in front only when the text
// has no scheme; nothing for an empty text or an address that is not http or https with a host.
std::optional<QUrl> linkFor(const QString &text);

// Opens the address in the browser when it is http or https with a host; false otherwise.
bool open(const QUrl &url);

} // namespace WebLinks
