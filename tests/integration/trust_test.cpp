#include <gtest/gtest.h>

#include <QTest>
#include <QWebEnginePage>

#include "Harness.h"
#include "browser/HandOverRules.h"
#include "edition/Edition.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "portal/CVexaClientDlg.h"

using namespace harness;

namespace {

QString WebHost() { return ProfileFor(BuildEdition()).WebHost; }
QString TrustPage(const QString& query = QString()) {
  return SiteUrl(WebHost(), QStringLiteral("/trust") + query);
}

class TrustTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Portal()->show();
    ClearTraces();
    ClearOutsideOpens();
  }
};

// A page's script sends 200 outside addresses: without a click none leaves,
// after one click at most that one; a real click on a publisher link still goes.
TEST_F(TrustTest, AScriptBurstOfHandOversIsRefused) {
  const QString outside = SiteUrl(WebHost(), QStringLiteral("/news/1?orvltarget=_blank"));
  BrowserView* view = PortalView();
  for (const bool clicked : {false, true}) {
    SCOPED_TRACE(clicked ? "after a click" : "without a click");
    ASSERT_TRUE(LoadAndWait(view, TrustPage()));
    ClearOutsideOpens();
    ClearTraces();
    if (clicked) {
      ASSERT_TRUE(ClickElement(view, QStringLiteral("burst")));
    } else {
      RunJs(view, QStringLiteral("startBurst(200); true"));
    }
    ASSERT_TRUE(
        WaitFor([&] { return RunJs(view, QStringLiteral("window.burstDone"), 2000).toBool(); }, 120000));
    // The refusals of the last navigations come after the page is done.
    WaitFor([] { return TraceCount(kHandOverRefusedTrace) + OutsideOpens().size() >= 200; }, 5000);
    std::printf("[ NOTE     ] %s: %d of 200 handed over, %d refused\n",
                clicked ? "after a click" : "no click", static_cast<int>(OutsideOpens().size()),
                TraceCount(kHandOverRefusedTrace));
    EXPECT_LE(OutsideOpens().size(), clicked ? 1 : 0);
    EXPECT_GE(TraceCount(kHandOverRefusedTrace), 100);
    for (const OutsideOpen& o : OutsideOpens()) EXPECT_TRUE(o.url.startsWith(outside)) << o.url.toStdString();
    EXPECT_EQ(UrlOf(view), TrustPage());
  }

  // The user's own click on a publisher link: it goes once the couple of
  // seconds since the last hand-over have passed.
  ClearOutsideOpens();
  ASSERT_TRUE(WaitFor(
      [&] {
        if (!ClickElement(view, QStringLiteral("publisher"))) return false;
        return WaitFor([] { return !OutsideOpens().isEmpty(); }, 1000);
      },
      30000));
  ASSERT_EQ(OutsideOpens().size(), 1);
  EXPECT_EQ(OutsideOpens().first().url, outside);
  EXPECT_EQ(UrlOf(view), TrustPage());
}

// F5 on a page whose script never returns ends its renderer and loads the
// page again.
TEST_F(TrustTest, F5ReloadsAPageStuckInAnEndlessLoop) {
  BrowserView* view = PortalView();
  const QString busy = TrustPage(QStringLiteral("?mode=busy"));
  ResetStats();
  ASSERT_TRUE(LoadAndWait(view, busy));
  ASSERT_TRUE(WaitFor([] { return Beacons(QStringLiteral("trust")) >= 1; }));
  // The loop has begun once the page stops answering.
  ASSERT_TRUE(WaitFor([&] { return !RunJs(view, QStringLiteral("1"), 1000).isValid(); }, 15000));
  const qint64 stuck = view->page()->renderProcessPid();
  ASSERT_GT(stuck, 0);
  const int loads = Beacons(QStringLiteral("trust"));

  ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
  QTest::keyClick(view->focusProxy(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([&] { return Beacons(QStringLiteral("trust")) > loads; }, 60000));
  EXPECT_TRUE(TraceSeen(QStringLiteral("VexaClient: the page's renderer does not answer, ending it\n")));
  EXPECT_NE(view->page()->renderProcessPid(), stuck);
  EXPECT_EQ(UrlOf(view), busy);

  // A page that answers is only reloaded, its renderer left alone.
  ASSERT_TRUE(LoadAndWait(view, TrustPage()));
  const qint64 healthy = view->page()->renderProcessPid();
  ClearTraces();
  ResetStats();
  QTest::keyClick(view->focusProxy(), Qt::Key_F5);
  ASSERT_TRUE(WaitFor([] { return Beacons(QStringLiteral("trust")) >= 1; }));
  // Longer than the renderer is given to answer.
  bool ended = false;
  WaitFor([&] { return (ended = view->page()->renderProcessPid() != healthy); }, 5000);
  EXPECT_FALSE(ended);
  EXPECT_FALSE(TraceSeen(QStringLiteral("VexaClient: the page's renderer does not answer, ending it\n")));
}

}  // namespace

int main(int argc, char** argv) { return harness::Main(argc, argv); }
