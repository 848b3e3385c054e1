// Web addresses taken from stored data: a stored profile link becomes an address ("https://"
// is put in front of a value without an http or https scheme), and only http and https
// addresses with a host are ever opened.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace WebLink {

// The address of a stored link; nothing for an empty value or one that is no web address.
std::optional<QUrl> fromStoredLink(const QString &stored);
bool isOpenable(const QUrl &url);
// Opens the address in the browser when it is openable; false otherwise.
bool open(const QUrl &url);

} // namespace WebLink
