/*
 * Drives the launcher's portal window through its own page, links and command ids, and checks what
 * results: addresses, windows, message boxes and pages handed to the user's browser. The tests
 * share one portal and the harness's records of traces, outside opens and boxes, so the fixture
 * first closes leftover game windows, returns to the mini page and clears the traces and outside
 * opens. A test then triggers one action and usually polls with WaitFor, because loads and page
 * answers arrive through the event loop. The fixture leaves recorded boxes alone, so the tests
 * that count boxes clear them first.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegion>
#include <QWebEngineProfile>

#include "Harness.h"
#include "browser/NavigationRules.h"
#include "browser/VexaSimleClient.h"
#include "edition/Edition.h"
#include "engine/Runtime.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "engine/qt/QtRuntime.h"
#include "game/TitleBarLayout.h"
#include "game/VexaGameView.h"
#include "platform/ArtCache.h"
#include "portal/CVexaClientDlg.h"
#include "portal/RuntimeSettings.h"
#include "renderer/VexaCefRender.h"

using namespace harness;

namespace {

// Built during static initialisation, before main runs, so OrvlHost() has to answer without a
// QApplication. Tests compare it as a whole string with what UrlOf reports.
const QString kMini = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/index/91"));

// Brings the shared portal back to a known state. Some tests also call SetUp by hand between the
// cases of a loop, so it has to work on a portal that is already in use and may have game windows
// open.
class PortalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every case starts on the mini page with the portal showing.
    for (VexaGameView* g : Portal()->findChildren<VexaGameView*>()) g->OnTitleBarCommand(kGameCloseCommand);
    // The count is polled because a close need not be finished when the command returns. A window
    // still open could be taken by a later wait for the one the test's own click was to open.
    WaitFor([] { return Portal()->OpenGameWindows() == 0; });
    Portal()->show();
    // Loads only when the last test moved the portal away, so a test that stayed on the mini page
    // costs no extra load.
    if (UrlOf(PortalView()) != kMini) {
      ASSERT_TRUE(LoadAndWait(PortalView(), kMini));
    }
    // Needed even when no load was started above: the address can match already while the document
    // is still loading.
    ASSERT_TRUE(WaitFor([] { return PageReady(PortalView()); }));
    // Cleared last, so that traces and outside opens caused by the reset itself do not count for
    // the test.
    ClearTraces();
    ClearOutsideOpens();
  }

  void Click(const QString& id) { ASSERT_TRUE(ClickElement(PortalView(), id)) << id.toStdString(); }
};

// Pictures decoded ahead of use are the same pictures; a missing one stays
// missing, preloaded or not.
TEST(ArtCache, PreloadedPicturesMatchDirectDecoding) {
  const QString missing = QStringLiteral(":/bitmaps/no-such-picture.bmp");
  // One path is listed twice and one has no picture behind it, so a single preload call meets both
  // cases.
  const QStringList paths = {BitmapPath(175), PngPath(173), BitmapPath(175), missing};
  PreloadArt(paths);
  PreloadArt(paths);  // asking again changes nothing
  for (const QString& path : paths) {
    // Two null images compare equal, so the missing path passes this check as well. The isNull
    // checks below make sure that the real picture was decoded and the missing one was not.
    EXPECT_EQ(ArtImage(path), QImage(path)) << path.toStdString();
  }
  EXPECT_FALSE(ArtImage(BitmapPath(175)).isNull());
  EXPECT_TRUE(ArtImage(missing).isNull());
  EXPECT_EQ(ArtImage(PngPath(174)), QImage(PngPath(174)));  // never preloaded
}

TEST_F(PortalTest, MiniPageFillsTheBrowserArea) {
  BrowserView* view = PortalView();
  ASSERT_NE(view, nullptr);
  // geometry() is relative to the parent widget: columns 460 to 1095 and rows 174 to 591, which
  // fit into the 1200 by 700 portal checked below.
  EXPECT_EQ(view->geometry(), QRect(460, 174, 636, 418));
  EXPECT_EQ(UrlOf(view), kMini);
  // The page's beacon goes out after its load, on its own time.
  EXPECT_TRUE(WaitFor([] { return Beacons(QStringLiteral("mini-orvl")) >= 1; }));
  EXPECT_EQ(Portal()->geometry(), QRect(0, 0, 1200, 700));
  EXPECT_EQ(Portal()->windowTitle(), QStringLiteral("ORVLPLAYZhalvar"));
}

TEST_F(PortalTest, GameLinkHidesThePortalAndOpensTheGameWindow) {
  Click(QStringLiteral("game12"));
  ASSERT_TRUE(WaitFor([] { return LatestGameWindow() != nullptr; }));
  EXPECT_TRUE(TraceSeen(kPlayFoundTrace));
  EXPECT_EQ(LatestGameWindow()->m_strUrl,
            (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/play/9112")));
  // Both in the same step: the portal goes and the game window is there.
  EXPECT_FALSE(Portal()->isVisible());
  EXPECT_TRUE(LatestGameWindow()->isVisible());
  // The portal's page stays where it was, for when the game closes.
  EXPECT_EQ(UrlOf(PortalView()), kMini);
}

TEST_F(PortalTest, OutsideMarkerGoesWholeToTheUserBrowser) {
  Click(QStringLiteral("outside"));
  ASSERT_TRUE(WaitFor([] { return !OutsideOpens().isEmpty(); }));
  // The query has to survive: the user's browser gets /news/1 with orvltarget=_blank still
  // attached, not a shortened address.
  EXPECT_EQ(OutsideOpens().first().url,
            (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/news/1?orvltarget=_blank")));
  // The outside open has already been seen by now, so these two lines catch a click that also
  // moved the portal or opened a game window.
  EXPECT_EQ(UrlOf(PortalView()), kMini);
  EXPECT_EQ(LatestGameWindow(), nullptr);
}

TEST_F(PortalTest, NewTabAndWindowOpenFoldIntoTheSameBrowser) {
  struct Case {
    const char* id;
    QString gameUrl;
  };
  const Case cases[] = {
      {"newtab-game", (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/play/9127"))},
      {"popup-game", (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/play/9113"))},
  };
  for (const Case& c : cases) {
    // Run again by hand because the previous case leaves its game window open and its traces
    // recorded. Without the reset, the wait below would be met before this case's click had done
    // anything.
    SetUp();
    Click(QString::fromLatin1(c.id));
    ASSERT_TRUE(WaitFor([] { return LatestGameWindow() != nullptr; })) << c.id;
    EXPECT_TRUE(TraceSeen(kPopupFoldedTrace)) << c.id;
    EXPECT_TRUE(TraceSeen(kPlayFoundTrace)) << c.id;
    EXPECT_EQ(LatestGameWindow()->m_strUrl, c.gameUrl) << c.id;
    // No pop-up window of its own.
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(w->isVisible() && qobject_cast<BrowserView*>(w));
  }
}

TEST_F(PortalTest, PopupToAnOrdinaryPageLoadsInThePortal) {
  Click(QStringLiteral("popup-page"));
  // The same folding as for a game link, but this address is no game page, so the portal's own
  // view has to navigate to it.
  EXPECT_TRUE(
      WaitForUrl(PortalView(), (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/service/online"))));
  EXPECT_TRUE(TraceSeen(kPopupFoldedTrace));
}

TEST_F(PortalTest, PopupsAScriptOpensWithoutAClickFoldIntoThePortal) {
  struct Case {
    const char* name;
    const char* script;  // opens %1 without a user gesture
  };
  // Each script ends in true, so RunJs has a plain value to return at once. The window.open call
  // runs later, from the timer or the promise, and so outside a click.
  const Case cases[] = {
      {"timer", "setTimeout(function(){window.open('%1')}, 10); true"},
      {"network answer", "fetch('/static').then(function(){window.open('%1', '_blank')}); true"},
  };
  for (const Case& c : cases) {
    SetUp();
    // Gives each case an address of its own. "network answer" becomes /static?from=network-answer;
    // with the space replaced, nothing is left in the name that could be percent-encoded and spoil
    // the exact comparison with UrlOf.
    const QString target = SiteUrl(BuildHosts().orvlWebHost, QStringLiteral("/static?from=%1").arg(c.name))
                               .replace(QLatin1Char(' '), QLatin1Char('-'));
    // Earlier cases fold pop-ups too: one refused for the rate is opened
    // again once the second is over.
    const bool folded = WaitFor(
        [&] {
          // Read before the script runs, so only a new refusal ends the inner wait early. The
          // attempt then yields false and the outer wait runs the script again, until its own
          // limit of 20000 is used up.
          const int refused = TraceCount(kPopupRefusedTrace);
          RunJs(PortalView(), QString::fromLatin1(c.script).arg(target));
          return WaitFor(
                     [&] {
                       // Either outcome ends the inner wait. The comparison after it tells them
                       // apart, since only reaching the target counts as folded.
                       return UrlOf(PortalView()) == target || TraceCount(kPopupRefusedTrace) > refused;
                     },
                     3000) &&
                 UrlOf(PortalView()) == target;
        },
        20000);
    EXPECT_TRUE(folded) << c.name << ": shows " << UrlOf(PortalView()).toStdString();
    EXPECT_TRUE(TraceSeen(kPopupFoldedTrace)) << c.name;
    for (QWidget* w : QApplication::topLevelWidgets())
      EXPECT_FALSE(w->isVisible() && qobject_cast<BrowserView*>(w)) << c.name;
  }
}

TEST_F(PortalTest, OnlyPureBlackSkinIsOutsideThePortalAndSeenThrough) {
  // A skin with a near-black patch: art may hold such dark pixels.
  QImage skin(40, 30, QImage::Format_RGB32);
  skin.fill(qRgb(0, 0, 0));
  // Fills columns 20 to 27 and rows 10 to 17 with a blue value of 1. In the table below, (20,10)
  // and (27,17) are the patch's first and last pixels, while (19,10) and (28,17) lie one column
  // outside it.
  for (int y = 10; y < 18; ++y)
    for (int x = 20; x < 28; ++x) skin.setPixel(x, y, qRgb(0, 0, 1));
  // One step of red is enough to be inside, so the rule is exact black and not a darkness
  // threshold.
  skin.setPixel(2, 2, qRgb(1, 0, 0));
  skin.setPixel(3, 2, qRgb(200, 150, 90));
  const QRegion inside(SkinMask(skin));
  struct Case {
    QPoint at;
    bool inside;
  };
  const Case cases[] = {{{0, 0}, false},  {{39, 29}, false}, {{19, 10}, false}, {{20, 10}, true},
                        {{27, 17}, true}, {{28, 17}, false}, {{2, 2}, true},    {{3, 2}, true}};
  const QImage painted = SkinWithSeeThrough(skin);
  for (const Case& c : cases) {
    EXPECT_EQ(inside.contains(c.at), c.inside) << c.at.x() << "," << c.at.y();
    // What is outside is painted fully transparent, what is inside as it is.
    EXPECT_EQ(qAlpha(painted.pixel(c.at)), c.inside ? 255 : 0) << c.at.x() << "," << c.at.y();
    if (c.inside) {
      // An RGB32 image reports its pixels with alpha 255, so this equality covers the alpha as
      // well as the colour.
      EXPECT_EQ(painted.pixel(c.at), skin.pixel(c.at)) << c.at.x() << "," << c.at.y();
    }
  }
  // The shipped skin gives the portal its shape.
  EXPECT_FALSE(Portal()->mask().isEmpty());
}

TEST_F(PortalTest, ClearCookiesCommandDeletesEveryCookie) {
  ASSERT_TRUE(
      LoadAndWait(PortalView(), SiteUrl(OrvlHost(), QStringLiteral("/cookie/set?name=flavour&value=plum"))));
  const QString show = SiteUrl(OrvlHost(), QStringLiteral("/cookie/show"));
  ASSERT_TRUE(LoadAndWait(PortalView(), show));
  // The cookie has to be seen once before the command; otherwise its absence afterwards would
  // prove nothing.
  EXPECT_TRUE(RunJs(PortalView(), QStringLiteral("document.getElementById('cookies').textContent"))
                  .toString()
                  .contains(QStringLiteral("flavour=plum")));
  Portal()->OnPortalCommand(10012);
  // Each poll loads the page again, because a page already on screen keeps the cookie text it was
  // built with. Polling also gives the deletion time to take effect.
  EXPECT_TRUE(WaitFor([&] {
    LoadAndWait(PortalView(), show);
    return !RunJs(PortalView(), QStringLiteral("document.getElementById('cookies').textContent"))
                .toString()
                .contains(QStringLiteral("flavour"));
  }));
  // Boxes are not cleared in this test, so older ones may be on record and only the last is
  // compared. The isEmpty check comes first because last() needs a non-empty list.
  EXPECT_TRUE(BoxesShown().isEmpty() ||
              BoxesShown().last().text != QStringLiteral("即將清理緩存，是否繼續?"));
}

TEST_F(PortalTest, HomeCommandReturnsToTheMiniPage) {
  // Leaves the mini page first, so that getting back to it takes a real navigation.
  ASSERT_TRUE(LoadAndWait(PortalView(), SiteUrl(OrvlHost(), QStringLiteral("/service/online"))));
  Portal()->OnPortalCommand(10013);
  EXPECT_TRUE(WaitForUrl(PortalView(), kMini));
}

TEST_F(PortalTest, PageCommandsOpenTheEditionPagesOutside) {
  struct Case {
    int id;
    QString url;
  };
  const Case cases[] = {
      {10007, (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/service/online"))},
      {10008, (QStringLiteral("https://") + OrvlHost() + QStringLiteral("/payment/esafe_webatm?game_id=79"))},
      {10009, OrvlFanPage()},
      {10011, (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/"))},
  };
  for (const Case& c : cases) {
    ClearOutsideOpens();
    Portal()->OnPortalCommand(c.id);
    // Checked without a wait, so the command has to hand over its address before it returns. Being
    // an assertion, it also keeps first() below from running on an empty list.
    ASSERT_EQ(OutsideOpens().size(), 1) << c.id;
    EXPECT_EQ(OutsideOpens().first().url, c.url) << c.id;
  }
  ClearOutsideOpens();
  // The id missing from the table above: it opens nothing outside and leaves the portal showing.
  Portal()->OnPortalCommand(10010);
  EXPECT_TRUE(OutsideOpens().isEmpty());
  EXPECT_TRUE(Portal()->isVisible());
}

TEST_F(PortalTest, CloseQuestionAnsweredNoChangesNothing) {
  ClearBoxes();
  // The answer is queued before the command, because the question is asked and answered inside
  // OnPortalCommand; the box count is checked right after it returns.
  AnswerNextBoxes({MessageBoxAnswer::No});
  Portal()->OnPortalCommand(10005);
  ASSERT_EQ(BoxesShown().size(), 1);
  const MessageBoxRequest box = BoxesShown().first();
  EXPECT_EQ(box.text, QStringLiteral("此操作將關閉遊戲，是否繼續?"));
  EXPECT_EQ(box.caption, QStringLiteral("溫馨提示"));
  EXPECT_EQ(box.buttons, MessageBoxButtons::YesNo);
  EXPECT_EQ(box.icon, MessageBoxIcon::Information);
  EXPECT_EQ(box.owner, Portal());
  EXPECT_TRUE(Portal()->isVisible());
  EXPECT_EQ(UrlOf(PortalView()), kMini);
}

// A page's alert, confirm and prompt are the desktop's boxes over the
// portal, under the page's host; the page gets the player's answers.
TEST_F(PortalTest, APagesBoxesAreTheDesktopsAndAnswerThePage) {
  ClearBoxes();
  // Taken in the order the page asks: Ok for the alert, Cancel for the confirm. The prompt gets
  // its text from AnswerPrompts instead and is recorded in a list of its own, which is why two
  // boxes are expected for three calls.
  AnswerNextBoxes({MessageBoxAnswer::Ok, MessageBoxAnswer::Cancel});
  AnswerPrompts(QStringLiteral("玩家一"));
  // The array is evaluated left to right, which fixes the order of the boxes. alert returns
  // undefined, which JSON.stringify writes as null inside an array; the cancelled confirm gives
  // false.
  const QVariant answers = RunJs(
      PortalView(), QStringLiteral("JSON.stringify([alert('<b>a</b>'), confirm('c'), prompt('p', 'd')])"));
  // Put back before the first assertion, so that a failure cannot leave this answer in place for
  // later tests.
  AnswerPrompts(std::nullopt);
  EXPECT_EQ(answers.toString(), QStringLiteral("[null,false,\"玩家一\"]"));
  const QList<MessageBoxRequest> boxes = BoxesShown();
  ASSERT_EQ(boxes.size(), 2);
  EXPECT_EQ(boxes[0].text, QStringLiteral("<b>a</b>"));
  EXPECT_EQ(boxes[0].buttons, MessageBoxButtons::Ok);
  EXPECT_EQ(boxes[1].text, QStringLiteral("c"));
  EXPECT_EQ(boxes[1].buttons, MessageBoxButtons::OkCancel);
  for (const MessageBoxRequest& box : boxes) {
    // Keeps what stands before the first colon, so a host written as name:8080 gives the caption
    // "name"; a host without a port stays whole.
    EXPECT_EQ(box.caption, OrvlHost().section(QLatin1Char(':'), 0, 0));
    EXPECT_EQ(box.owner, Portal());
  }
  const QList<TextRequest> prompts = PromptsShown();
  ASSERT_EQ(prompts.size(), 1);
  EXPECT_EQ(prompts[0].text, QStringLiteral("p"));
  EXPECT_EQ(prompts[0].defaultValue, QStringLiteral("d"));
  EXPECT_EQ(prompts[0].caption, boxes[0].caption);
  EXPECT_EQ(prompts[0].owner, Portal());
}

TEST_F(PortalTest, DebuggingEndpointListsThePortalPage) {
  if (DebugPort() == 0) GTEST_SKIP() << "this build has no debugging endpoint";
  QNetworkAccessManager net;
  QByteArray body;
  const QUrl list(QStringLiteral("http://127.0.0.1:%1/json").arg(DebugPort()));
  ASSERT_TRUE(WaitFor([&] {
    // Each poll sends a new request, since the list may not hold the portal page yet. The inner
    // wait is limited to 5000, so a stalled request costs one attempt, and deleteLater releases
    // the reply after its body is read.
    QNetworkReply* reply = net.get(QNetworkRequest(list));
    WaitFor([&] { return reply->isFinished(); }, 5000);
    body = reply->readAll();
    reply->deleteLater();
    return body.contains(kMini.toUtf8());
  }));
}

TEST_F(PortalTest, SecondRuntimeStartUpChangesNothing) {
  QWebEngineProfile* before = TheQtEngine().Profile();
  // Both variables and the profile are noted before the second Start, which gets a different port
  // and cache path on purpose. Once it is refused, the old values must still stand and the storage
  // path must still come from the home folder.
  const QByteArray debug = qgetenv("QTWEBENGINE_REMOTE_DEBUGGING");
  const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
  RuntimeSettings other;
  other.remote_debugging_port = 9999;
  other.cache_path = QStringLiteral("/tmp/elsewhere");
  EXPECT_FALSE(TheEngine().Start(other));
  EXPECT_EQ(TheQtEngine().Profile(), before);
  EXPECT_EQ(qgetenv("QTWEBENGINE_REMOTE_DEBUGGING"), debug);
  EXPECT_EQ(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS"), flags);
  EXPECT_EQ(TheQtEngine().Profile()->persistentStoragePath(), CachePathFor(QDir::homePath()));
}

TEST_F(PortalTest, CacheFolderIsPrivateToTheUser) {
  const QFileInfo cache(CachePathFor(QDir::homePath()));
  ASSERT_TRUE(cache.isDir());
  // Drops the owner's bits and compares the rest with nothing: a folder with mode 0700 passes,
  // while 0750 would leave the group's read and execute bits and fail.
  EXPECT_EQ(cache.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                                   QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
            QFileDevice::Permissions());
}

TEST_F(PortalTest, MultiProcessRunOffersNoNativeBindings) {
  ASSERT_TRUE(LoadAndWait(PortalView(), SiteUrl(OrvlHost(), QStringLiteral("/login"))));
  // typeof yields "undefined" for an undeclared name instead of throwing, so the bare name app
  // below can be tested in the same way.
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("typeof window.NativeLogin")).toString(),
            QStringLiteral("undefined"));
  EXPECT_EQ(RunJs(PortalView(), QStringLiteral("typeof app")).toString(), QStringLiteral("undefined"));
}

}  // namespace

int main(int argc, char** argv) { return harness::Main(argc, argv); }
