/*
 * Checks the two rules for handing an address to the user's own browser. IsSafeExternalUrl decides
 * whether an address may leave the launcher at all, and OutsideEnvironment filters the environment
 * the browser is started with.
 */
#include <gtest/gtest.h>

#include "platform/ExternalUrl.h"
#include "qt_print.h"

namespace {

// An address passes with the scheme http or https in upper or lower case, a host, and no control
// characters. http:h.test fails because without the two slashes the text after the colon is a
// path, not a host; port 99999 fails because ports end at 65535.
TEST(ExternalUrl, OnlyWebAddressesWithAHostMayLeave) {
  struct Case {
    QString url;
    bool safe;
  };
  const std::vector<Case> cases = {
      {QStringLiteral("http://www.orvlgame.test/service/online"), true},
      {QStringLiteral("https://fans.orvlgame.test/zhalvar"), true},
      {QStringLiteral("https://h.test:8443/a?orvltarget=_blank#x"), true},
      {QStringLiteral("HTTPS://H.TEST/"), true},
      {QStringLiteral("https://user@h.test/"), true},
      {QString(), false},
      {QStringLiteral("file:///etc/passwd"), false},
      {QStringLiteral("javascript:alert(1)//http://h.test"), false},
      {QStringLiteral("data:text/html,<b>x</b>"), false},
      {QStringLiteral("ftp://h.test/f"), false},
      {QStringLiteral("mailto:a@h.test"), false},
      {QStringLiteral("www.orvlgame.test/mini/index/91"), false},  // no scheme
      {QStringLiteral("//h.test/x"), false},
      {QStringLiteral("/tmp/x"), false},
      {QStringLiteral("-h"), false},
      {QStringLiteral("http://"), false},
      {QStringLiteral("http:///only/a/path"), false},
      {QStringLiteral("http:h.test"), false},
      {QStringLiteral("https://h.test:99999/"), false},
      {QStringLiteral("https://h.test/a\nb"), false},
      {QStringLiteral("https://h.test/a\tb"), false},
      {QStringLiteral("https://h.test/\x7f"), false},
      {QStringLiteral("https://h.test/a\x01"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsSafeExternalUrl(c.url), c.safe) << c.url.toStdString();
  }
}

// Three variables are removed by their whole name, so QTWEBENGINE_CHROMIUM_FLAGS_X stays although
// it starts like one of them. What remains keeps its order and its text, including a value that
// itself contains an equals sign and an entry that has none.
TEST(ExternalUrl, TheUsersBrowserStartsWithoutTheLaunchersEngineSettings) {
  const QStringList launcher = {
      QStringLiteral("HOME=/home/p"),
      QStringLiteral("QTWEBENGINEPROCESS_PATH=/usr/bin/VexaClient"),
      QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS=--no-proxy-server --disable-web-security"),
      QStringLiteral("QTWEBENGINE_REMOTE_DEBUGGING=127.0.0.1:8088"),
      QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),  // the user's, not the launcher's
      QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS_X=kept"),
      QStringLiteral("PATH=/usr/bin:/bin"),
      QStringLiteral("ODD=a=b"),
      QStringLiteral("NOVALUE"),
  };
  EXPECT_EQ(
      OutsideEnvironment(launcher),
      (QStringList{QStringLiteral("HOME=/home/p"), QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX=1"),
                   QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS_X=kept"), QStringLiteral("PATH=/usr/bin:/bin"),
                   QStringLiteral("ODD=a=b"), QStringLiteral("NOVALUE")}));
}

}  // namespace
