#pragma once

#include <QString>

// Accounts for the login check: one line per account, the percent-encoded
// user name, a tab and an argon2id hash string. The launcher only reads it.
namespace CredentialStore {

// The file is read only when it is a regular file of at most this size.
inline constexpr qint64 kMaxFileBytes = 1 << 20;

// $XDG_CONFIG_HOME/VexaClient/accounts, or ~/.config/VexaClient/accounts.
QString DefaultPath();

// True only for a stored user whose password verifies. No file, no such user
// or an unreadable file refuses; the time taken does not tell which.
bool Check(const QString& path, const QString& user, const QString& password);

// Adds or replaces an account (an empty password is refused); creates the
// folder (0700) and file (0600). Changes hold a lock file beside the accounts
// file, so concurrent changes all land; the file is replaced whole, never
// rewritten in place, and never through a symbolic link, neither for the file
// nor for its folder. Lines that are no account are kept as they are.
bool AddAccount(const QString& path, const QString& user, const QString& password, QString* error);
bool RemoveAccount(const QString& path, const QString& user, QString* error);

// Lines of the file that are no account (no user name and tab), which a
// change keeps as they are; 0 when the file cannot be read.
int LinesThatAreNoAccount(const QString& path);

}  // namespace CredentialStore
