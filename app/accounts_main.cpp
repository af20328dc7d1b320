// vexa-accounts: keeps the accounts the launcher's login check accepts.
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QString>
#include <csignal>
#include <cstdio>
#include <string>

#include "browser/CredentialStore.h"

namespace {

int Usage() {
  std::fputs(
      "usage: vexa-accounts add NAME     (password from the terminal, or one line of stdin)\n"
      "       vexa-accounts remove NAME\n"
      "       vexa-accounts path\n",
      stderr);
  return 2;
}

bool ReadLine(std::string* out) {
  out->clear();
  int c;
  while ((c = std::fgetc(stdin)) != EOF && c != '\n') out->push_back(static_cast<char>(c));
  return c != EOF || !out->empty();
}

// Reads a password without echo when stdin is a terminal.
bool ReadPassword(const char* prompt, std::string* out) {
  if (!isatty(STDIN_FILENO)) return ReadLine(out);
  std::fputs(prompt, stderr);
  termios old{};
  tcgetattr(STDIN_FILENO, &old);
  termios quiet = old;
  quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
  const bool ok = ReadLine(out);
  tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
  std::fputs("\n", stderr);
  return ok;
}

// Says so when the file holds lines that are no account: they were kept.
int TellKeptLines(const QString& path) {
  if (const int kept = CredentialStore::LinesThatAreNoAccount(path); kept > 0)
    std::fprintf(stderr, "vexa-accounts: %s has %d line(s) that are no account; kept as they were\n",
                 path.toLocal8Bit().constData(), kept);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Past a file-size limit a write should fail and be reported, not kill the
  // tool with a half-written temporary file left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString path = CredentialStore::DefaultPath();
  if (args.size() == 2 && args[1] == QLatin1String("path")) {
    std::printf("%s\n", path.toLocal8Bit().constData());
    return 0;
  }
  if (args.size() != 3) return Usage();
  if (path.isEmpty()) {
    std::fputs("vexa-accounts: no home folder\n", stderr);
    return 1;
  }
  const QString& name = args[2];
  QString error;
  if (args[1] == QLatin1String("add")) {
    std::string pw;
    if (!ReadPassword("Password: ", &pw)) {
      std::fputs("vexa-accounts: no password given\n", stderr);
      return 1;
    }
    if (isatty(STDIN_FILENO)) {
      std::string again;
      if (!ReadPassword("Again: ", &again) || again != pw) {
        std::fputs("vexa-accounts: the passwords differ\n", stderr);
        return 1;
      }
    }
    if (!CredentialStore::AddAccount(path, name, QString::fromStdString(pw), &error)) {
      std::fprintf(stderr, "vexa-accounts: %s\n", error.toLocal8Bit().constData());
      return 1;
    }
    return TellKeptLines(path);
  }
  if (args[1] == QLatin1String("remove")) {
    if (!CredentialStore::RemoveAccount(path, name, &error)) {
      std::fprintf(stderr, "vexa-accounts: %s\n", error.toLocal8Bit().constData());
      return 1;
    }
    return TellKeptLines(path);
  }
  return Usage();
}
