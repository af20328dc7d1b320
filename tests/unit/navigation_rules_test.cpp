/*
 * Pins the rules that decide where a page address goes and how pop-ups are handled.
 * DecidePortalNavigation sorts an address into loading, opening a game window or going outside, by
 * markers in its text. DecideGameNavigation reports whether the address contains "play" and
 * whether it should leave the game window, which also depends on its host. The remaining tests
 * cover which pop-ups fold into the browser, how many folded loads may run per second, and the
 * trace texts.
 */
#include <gtest/gtest.h>

#include "browser/NavigationRules.h"
#include "edition/Edition.h"
#include "qt_print.h"

namespace {

QString Orvl() { return BuildHosts().orvlWebHost; }
QString Molt() { return BuildHosts().moltWebHost; }
QString GameServer() { return BuildHosts().gameServerHost; }

// The markers are matched as plain, case-sensitive text anywhere in the address, so a query on a
// foreign host counts too. Edition 0 looks for "/game/play" and the others tried here for
// "/mini/play/"; the missing slash is why "/game/player/3" opens a game window. The play marker
// wins when both are present.
TEST(PortalNavigation, PlayMarkerFirstThenOutsideMarker) {
  using N = PortalNavigation;
  struct Case {
    int edition;
    QString url;
    N expected;
  };
  const std::vector<Case> cases = {
      {1, QStringLiteral("http://") + Orvl() + QStringLiteral("/mini/play/1001"), N::OpenGameWindow},
      {1, QStringLiteral("http://other.test/frame?u=/mini/play/"), N::OpenGameWindow},
      {1, QStringLiteral("/mini/play/"), N::OpenGameWindow},
      {1, QStringLiteral("http://") + Orvl() + QStringLiteral("/mini/play"), N::Load},  // no trailing slash
      {1, QStringLiteral("http://") + Orvl() + QStringLiteral("/MINI/PLAY/1"), N::Load},
      {1, QStringLiteral("http://") + Orvl() + QStringLiteral("/game/play/1"), N::Load},
      {1, QStringLiteral("http://") + Orvl() + QStringLiteral("/news?orvltarget=_blank"), N::OpenOutside},
      {1, QStringLiteral("http://") + Orvl() + QStringLiteral("/mini/play/1?orvltarget=_blank"),
       N::OpenGameWindow},
      {1, QStringLiteral("http://") + Orvl() + QStringLiteral("/news?ORVLTARGET=_blank"), N::Load},
      {1, QStringLiteral("http://") + Orvl() + QStringLiteral("/news?orvltarget=_self"), N::Load},
      {1, QStringLiteral("http://") + Orvl() + QStringLiteral("/mini/index/91"), N::Load},
      {1, QString(), N::Load},
      {9, QStringLiteral("http://x.test/mini/play/2"), N::OpenGameWindow},
      {0, QStringLiteral("https://") + Molt() + QStringLiteral("/game/play?id=3"), N::OpenGameWindow},
      {0, QStringLiteral("https://") + Molt() + QStringLiteral("/game/player/3"), N::OpenGameWindow},
      {0, QStringLiteral("https://") + Molt() + QStringLiteral("/game/pla"), N::Load},
      {0, QStringLiteral("http://") + Orvl() + QStringLiteral("/mini/play/1"), N::Load},
      {0, QStringLiteral("https://x.test/?orvltarget=_blank&p=/game/play"), N::OpenGameWindow},
      {0, QStringLiteral("https://x.test/?orvltarget=_blank"), N::OpenOutside},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecidePortalNavigation(c.edition, c.url), c.expected)
        << "edition " << c.edition << ": " << c.url.toStdString();
  }
}

// Two independent answers. An address on the game server goes outside whatever its text; one on
// the edition's own web host goes outside unless it contains "play"; other hosts stay. So
// "/play/1" on the game server gives true for both, and the same path on a foreign host gives
// hasPlay alone.
TEST(GameNavigation, DecisionTable) {
  struct Case {
    int edition;
    QString url;
    bool hasPlay;
    bool goOutside;
  };
  // The first edition's web host, the second's and the game server, in that order, each with its
  // scheme.
  const QString o = QStringLiteral("http://") + Orvl();
  const QString m = QStringLiteral("https://") + Molt();
  const QString g = QStringLiteral("http://") + GameServer();
  const std::vector<Case> cases = {
      // The game address itself stays.
      {1, o + QStringLiteral("/mini/play/1001?v=2"), true, false},
      // Publisher pages without "play" leave.
      {1, o + QStringLiteral("/service/online"), false, true},
      {1, o + QStringLiteral("/payment/esafe_webatm?game_id=91"), false, true},
      // "play" anywhere, inside a word or the query, keeps the page.
      {1, o + QStringLiteral("/display"), true, false},
      {1, o + QStringLiteral("/news?mode=replay"), true, false},
      // Case matters.
      {1, o + QStringLiteral("/Play/1"), false, true},
      {1, o + QStringLiteral("/PLAY/1"), false, true},
      // Every address with the game-server host leaves, "play" or not.
      {1, g + QStringLiteral("/login"), false, true},
      {1, g + QStringLiteral("/play/1"), true, true},
      // Only the address's own host counts: the same names elsewhere in it
      // (a query, a path, user info) do not make a foreign page the publisher's.
      {1, QStringLiteral("http://cdn.test/x?back=") + GameServer(), false, false},
      {1, QStringLiteral("http://evil.test/?") + GameServer(), false, false},
      {1, QStringLiteral("http://evil.test/") + GameServer() + QStringLiteral("/login"), false, false},
      {1, QStringLiteral("http://") + GameServer() + QStringLiteral("@evil.test/"), false, false},
      {1, QStringLiteral("http://") + GameServer() + QStringLiteral(".evil.test/"), false, false},
      {1, QStringLiteral("http://other.test/?ref=") + Orvl(), false, false},
      {1, QStringLiteral("http://other.test/?ref=") + Orvl() + QStringLiteral("&play=1"), true, false},
      // Host names are case-blind, with or without a port.
      {1, QStringLiteral("HTTP://") + GameServer().toUpper() + QStringLiteral("/login"), false, true},
      {1, o + QStringLiteral(":8080/service/online"), false, true},
      {1, QStringLiteral("http://other.test/page"), false, false},
      {1, QStringLiteral("http://other.test/play"), true, false},
      {1, QStringLiteral("about:blank"), false, false},
      {1, QString(), false, false},
      // The second edition compares its own web host, but still the first publisher's game server.
      {0, m + QStringLiteral("/service/"), false, true},
      {0, m + QStringLiteral("/game/play?id=3&v=2"), true, false},
      {0, o + QStringLiteral("/service/online"), false, false},
      {0, g + QStringLiteral("/login"), false, true},
      {1, m + QStringLiteral("/service/"), false, false},
  };
  for (const Case& c : cases) {
    const GameNavigation n = DecideGameNavigation(c.edition, c.url);
    EXPECT_EQ(n.hasPlay, c.hasPlay) << "edition " << c.edition << ": " << c.url.toStdString();
    EXPECT_EQ(n.goOutside, c.goOutside) << "edition " << c.edition << ": " << c.url.toStdString();
  }
}

TEST(PopupRule, OnlyNewTabsWindowsAndPopupsFold) {
  // Runs past both ends of the folding range 3 to 6, so values that have no place in it, even -1,
  // are shown not to fold.
  for (int d = -1; d <= 10; ++d) {
    const bool folds = d >= 3 && d <= 6;
    EXPECT_EQ(PopupFoldsIntoBrowser(static_cast<WindowDisposition>(d)), folds) << d;
  }
}

TEST(PopupRate, AFewFoldedLoadsPerSecondTheRestRefused) {
  struct Case {
    const char* name;
    QList<qint64> recent;
    qint64 now;
    // The time until the oldest of four loads is 1000 ms old: with 4001 as the oldest and now at
    // 5000, 4001 + 1000 - 5000 leaves 1 ms. At 4000 it has expired and the load goes ahead.
    qint64 wait;  // 0: loads now
    // FoldedLoadWaitMs edits the list in place: it drops expired times and adds now when the load
    // is allowed. A refused load is not added, or repeated attempts would keep pushing the wait
    // forward.
    QList<qint64> after;
  };
  const std::vector<Case> cases = {
      {"the first", {}, 5000, 0, {5000}},
      {"the fourth in one instant", {5000, 5000, 5000}, 5000, 0, {5000, 5000, 5000, 5000}},
      {"the fifth in one instant", {5000, 5000, 5000, 5000}, 5000, 1000, {5000, 5000, 5000, 5000}},
      {"the fifth within the second", {4001, 4500, 4800, 4999}, 5000, 1, {4001, 4500, 4800, 4999}},
      {"the oldest a second ago", {4000, 4500, 4800, 4999}, 5000, 0, {4500, 4800, 4999, 5000}},
      {"all long ago", {1, 2, 3, 4}, 5000, 0, {5000}},
      {"at clock zero", {}, 0, 0, {0}},
      // A clock that started again must not hold pop-ups for hours.
      {"times ahead of now", {9000, 9001, 9002, 9003}, 5000, 0, {5000}},
      {"a refused one leaves no mark", {4993, 4990, 4991, 4992}, 4994, 996, {4993, 4990, 4991, 4992}},
  };
  for (const Case& c : cases) {
    QList<qint64> recent = c.recent;
    EXPECT_EQ(FoldedLoadWaitMs(recent, c.now), c.wait) << c.name;
    EXPECT_EQ(recent, c.after) << c.name;
  }
  // A steady stream: four each second, whatever the pace inside it.
  QList<qint64> recent;
  int allowed = 0;
  // Loads pass at 0, 7, 14 and 21, then the next at 1001, the first multiple of 7 at least 1000
  // after the first. That makes ten bursts of four, starting at 0, 1001 and so on up to 9009.
  for (qint64 t = 0; t < 10000; t += 7) allowed += FoldedLoadWaitMs(recent, t) == 0 ? 1 : 0;
  EXPECT_EQ(allowed, 40);
}

TEST(NavigationTraces, ExactTexts) {
  const QString dashes(21, QLatin1Char('-'));
  EXPECT_EQ(kPlayFoundTrace, dashes + QStringLiteral("找到了play字符串\n"));
  EXPECT_EQ(kPlayNotFoundTrace, dashes + QStringLiteral("没有找到了play字符串\n"));
  // The two pop-up traces share this head and differ by the 4, which marks the folded one.
  const QString head = QStringLiteral("CCorvanClientDlg") + QString(33, QLatin1Char('-'));
  EXPECT_EQ(kPopupFoldedTrace, head + QStringLiteral("OnBeforePopup4-\n"));
  EXPECT_EQ(kPopupTrace, head + QStringLiteral("OnBeforePopup-\n"));
}

}  // namespace
