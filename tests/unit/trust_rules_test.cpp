#include <gtest/gtest.h>

#include "browser/HandOverRules.h"
#include "browser/VexaGameSimleClient.h"
#include "browser/VexaSimleClient.h"
#include "edition/Edition.h"
#include "engine/HangRules.h"
#include "engine/ProcessMessage.h"
#include "fakes.h"
#include "qt_print.h"
#include "renderer/BridgeGate.h"
#include "renderer/LoginExchange.h"
#include "renderer/VexaCefRender.h"
#include "renderer/VexaCefV8Handler.h"

namespace {

// ---- which documents the bridge serves ----

TEST(BridgeGate, OnlyDocumentsOfThePublisherHostsAreServed) {
  const QStringList hosts = {QStringLiteral("www.a.test"), QStringLiteral("gs.a.test")};
  struct Case {
    const char* origin;
    bool served;
  };
  const Case cases[] = {
      {"http://www.a.test", true},
      {"https://www.a.test/", true},
      {"http://WWW.A.TEST", true},
      {"http://gs.a.test:8443", true},
      {"http://other.test", false},
      {"http://evil.test", false},
      {"http://www.a.test.evil.test", false},  // a suffix is another host
      {"http://a.test", false},                // so is the parent domain
      {"http://sub.www.a.test", false},
      {"ftp://www.a.test", false},
      {"file:///www.a.test", false},
      {"data:text/html,www.a.test", false},
      {"null", false},  // an opaque origin (sandboxed frame, data: document)
      {"", false},
      {"http://", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BridgeServesOrigin(QUrl(QString::fromLatin1(c.origin)), hosts), c.served) << c.origin;
  }
  // An empty host setting never matches a document without a host.
  EXPECT_FALSE(BridgeServesOrigin(QUrl(QStringLiteral("http://x.test")), {QString()}));
}

// ---- how many logins a page may try ----

TEST(BridgeGate, FailedLoginsLockThePageForAWhile) {
  // Each step: at time t, is an attempt let through? (it is recorded if so)
  struct Step {
    qint64 t;
    bool allowed;
  };
  const qint64 lockEnds = 2000 + kLoginLockMs;
  const Step steps[] = {
      {0, true},
      {1000, true},
      {2000, true},   // the last one allowed; it locks the page
      {2001, false},  // refused while locked
      {lockEnds - 1, false},
      {lockEnds, true},  // a fresh start after the lock
      {lockEnds + 1, true},
      {lockEnds + 2, true},
      {lockEnds + 3, false},
  };
  LoginAttempts a;
  for (const Step& s : steps) {
    const bool allowed = MayAttemptLogin(a, s.t);
    EXPECT_EQ(allowed, s.allowed) << "at " << s.t;
    if (allowed) a = AfterLoginAttempt(a, s.t);
  }
}

TEST(BridgeGate, FailuresSpreadOverMoreThanTheWindowNeverLock) {
  LoginAttempts a;
  for (int i = 0; i < 20; ++i) {
    const qint64 t = i * (kLoginFailureWindowMs / (kLoginFailuresAllowed - 1) + 1);
    ASSERT_TRUE(MayAttemptLogin(a, t)) << i;
    a = AfterLoginAttempt(a, t);
  }
}

// Through the page-side handler: a page calling in a loop gets a few boxes,
// then only refusals; an accepted login clears the page's record.
TEST(BridgeGate, NativeLoginInALoopIsCutOffAndAnAcceptedLoginResets) {
  FakeDesktop desktop;
  auto owner = std::make_shared<VexaCefRender>(&desktop);
  VexaCefV8Handler handler(owner);
  auto page = MakeFakeBrowser(1);
  auto otherPage = MakeFakeBrowser(2);
  TraceCapture traces;
  auto login = [&](const BrowserPtr& b) {
    ScriptValue user;
    user.type = ScriptValue::Type::String;
    user.string = QStringLiteral("u");
    QVariant retval;
    EXPECT_TRUE(handler.Execute(b, QStringLiteral("NativeLogin"), {user, user}, retval));
    return retval.toInt();
  };
  for (int i = 0; i < 100; ++i) login(page);
  EXPECT_EQ(desktop.boxes.size(), static_cast<size_t>(kLoginFailuresAllowed));
  EXPECT_EQ(page->sent.size(), static_cast<size_t>(kLoginFailuresAllowed));
  EXPECT_EQ(traces.lines.count(kLoginLockedTrace), 100 - kLoginFailuresAllowed);
  EXPECT_EQ(login(page), 1);

  // Another page is not held back by this one.
  EXPECT_EQ(login(otherPage), 0);
  EXPECT_EQ(otherPage->sent.size(), 1u);

  // A refused answer changes nothing; an accepted one lets the page try again.
  ProcessMessage refused(QStringLiteral("login_reply"));
  refused.SetSize(1);
  refused.SetInt(0, 1);
  owner->OnProcessMessageReceived(page, refused);
  EXPECT_EQ(login(page), 1);
  ProcessMessage accepted(QStringLiteral("login_reply"));
  accepted.SetSize(1);
  accepted.SetInt(0, 0);
  owner->OnProcessMessageReceived(page, accepted);
  EXPECT_EQ(login(page), 0);
  EXPECT_EQ(page->sent.size(), static_cast<size_t>(kLoginFailuresAllowed) + 1);
}

// ---- handing addresses to the user's browser ----

TEST(HandOverRules, OnlyFreshUnspentInputIsAGesture) {
  struct Case {
    qint64 lastInput, lastHandOver, now;
    bool gesture;
  };
  const Case cases[] = {
      {-1, -1, 10'000, false},                      // no input ever
      {9'900, -1, 10'000, true},                    // a click just now
      {10'000 - kUserGestureMs, -1, 10'000, true},  // at the end of its life
      {10'000 - kUserGestureMs - 1, -1, 10'000, false},
      {9'900, 9'950, 10'000, false},  // already spent on a hand-over after it
      {9'900, 9'900, 10'000, false},
      {9'900, 5'000, 10'000, true},  // a new click after an old hand-over
      {10'500, -1, 10'000, false},   // not from the future
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FollowsUserInput(c.lastInput, c.lastHandOver, c.now), c.gesture)
        << c.lastInput << " " << c.lastHandOver << " " << c.now;
  }
}

TEST(HandOverRules, AGestureAndTheIntervalAreBothNeeded) {
  struct Case {
    bool gesture;
    qint64 lastHandOver, now;
    bool allowed;
  };
  const Case cases[] = {
      {false, -1, 10'000, false},
      {true, -1, 10'000, true},
      {true, 10'000 - kHandOverIntervalMs, 10'000, true},
      {true, 10'000 - kHandOverIntervalMs + 1, 10'000, false},
      {false, 10'000 - kHandOverIntervalMs, 10'000, false},
      {true, 12'000, 10'000, false},  // a clock that went back
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MayHandOver(c.gesture, c.lastHandOver, c.now), c.allowed)
        << c.gesture << " " << c.lastHandOver << " " << c.now;
  }
}

// A client of the given kind whose hand-overs reach `window`.
template <class Client>
std::shared_ptr<Client> ClientOf(DelegateRecorder& window) {
  auto client = std::make_shared<Client>();
  client->SetDelegate(&window);
  return client;
}

// Both clients: a page's navigations to outside addresses in a burst.
template <class Client>
void BurstLetsOneOutPerClick(const QString& outside) {
  DelegateRecorder window;
  TraceCapture traces;
  auto client = ClientOf<Client>(window);
  auto browser = MakeFakeBrowser(1);

  browser->userInputMs = -1;  // no click at all
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(client->OnBeforeBrowse(browser, outside, true, true, false));
  EXPECT_TRUE(window.opened.empty());

  browser->userInputMs = SteadyClockMs();  // one click, then the burst
  for (int i = 0; i < 200; ++i) EXPECT_TRUE(client->OnBeforeBrowse(browser, outside, true, true, false));
  ASSERT_EQ(window.opened.size(), 1u);
  EXPECT_EQ(window.opened[0], outside);
  EXPECT_EQ(traces.lines.count(kHandOverRefusedTrace), 50 + 199);

  // A new click at once: still within the interval of the last hand-over.
  browser->userInputMs = SteadyClockMs() + 1;
  EXPECT_TRUE(client->OnBeforeBrowse(browser, outside, true, true, false));
  EXPECT_EQ(window.opened.size(), 1u);
  // Another window has its own interval.
  auto other = MakeFakeBrowser(2);
  ClientOf<Client>(window)->OnBeforeBrowse(other, outside, true, true, false);
  EXPECT_EQ(window.opened.size(), 2u);
}

TEST(HandOverRules, AWindowGetsAFewAddressesOutAMinute) {
  QList<qint64> recent;
  qint64 t = 100'000;
  for (int i = 0; i < kHandOversPerMinute; ++i, t += 1'000) {
    ASSERT_TRUE(HandOverBudgetLeft(recent, t)) << i;
    recent.append(t);
  }
  EXPECT_FALSE(HandOverBudgetLeft(recent, t));
  // A minute after the first, one more.
  EXPECT_FALSE(HandOverBudgetLeft(recent, 100'000 + kHandOverBudgetMs - 1));
  EXPECT_TRUE(HandOverBudgetLeft(recent, 100'000 + kHandOverBudgetMs));
  // A clock that went back forgets what lies ahead of it.
  EXPECT_TRUE(HandOverBudgetLeft(recent, 50'000));
  EXPECT_TRUE(recent.isEmpty());
}

// A game that navigates to a publisher page on every click of its canvas:
// each click is the player's, yet no address leaves; and a page whose links
// are clicked that often gets only a few out a minute.
template <class Client>
void ClicksEveryFewSecondsLetAFewOutAMinute(const QString& outside) {
  DelegateRecorder window;
  TraceCapture traces;
  auto client = ClientOf<Client>(window);
  qint64 now = 1'000'000;
  client->m_nowMs = [&now] { return now; };
  auto browser = MakeFakeBrowser(1);
  // The game's script navigates after each click: none is a click on a link.
  browser->clickedLink = false;
  for (int click = 0; click < 12; ++click, now += kHandOverIntervalMs + 500) {
    browser->userInputMs = now;
    EXPECT_TRUE(client->OnBeforeBrowse(browser, outside, true, true, false));
  }
  EXPECT_TRUE(window.opened.empty());
  EXPECT_EQ(traces.lines.count(kHandOverRefusedTrace), 12);
  // Its links, clicked as often: a few a minute leave.
  browser->clickedLink = true;
  now += kHandOverBudgetMs;
  const qint64 first = now;
  for (int click = 0; click < 12; ++click, now += kHandOverIntervalMs + 500) {
    browser->userInputMs = now;
    EXPECT_TRUE(client->OnBeforeBrowse(browser, outside, true, true, false));
  }
  // 12 clicks 2.5 s apart span 27.5 s: the first three go out.
  EXPECT_EQ(window.opened.size(), static_cast<size_t>(kHandOversPerMinute));
  EXPECT_EQ(traces.lines.count(kHandOverBudgetTrace), 12 - kHandOversPerMinute);
  // A minute after the first, a click gets one out again.
  now = first + kHandOverBudgetMs;
  browser->userInputMs = now;
  client->OnBeforeBrowse(browser, outside, true, true, false);
  EXPECT_EQ(window.opened.size(), static_cast<size_t>(kHandOversPerMinute) + 1);
}

TEST(HandOverRules, ClicksOnAGameThatNavigatesGetAFewAddressesOutAMinute) {
  const QString web = QStringLiteral("http://") + ProfileFor(BuildEdition()).WebHost;
  ClicksEveryFewSecondsLetAFewOutAMinute<VexaSimleClient>(web + QStringLiteral("/news/1?orvltarget=_blank"));
  ClicksEveryFewSecondsLetAFewOutAMinute<VexaGameSimleClient>(web + QStringLiteral("/service/online"));
}

TEST(HandOverRules, PortalAndGameWindowLetOneAddressOutPerClick) {
  const QString web = QStringLiteral("http://") + ProfileFor(BuildEdition()).WebHost;
  BurstLetsOneOutPerClick<VexaSimleClient>(web + QStringLiteral("/news/1?orvltarget=_blank"));
  BurstLetsOneOutPerClick<VexaGameSimleClient>(web + QStringLiteral("/service/online"));
}

// ---- stuck renderers ----

TEST(HangRules, OnlyAnotherProcessThatDidNotAnswerIsEnded) {
  struct Case {
    bool answered;
    qint64 pid, self;
    bool end;
  };
  const Case cases[] = {
      {false, 200, 100, true},  {true, 200, 100, false},
      {false, 100, 100, false},  // a single-process run: that would be us
      {false, 0, 100, false},    // no renderer at all
      {false, -1, 100, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShouldEndStuckRenderer(c.answered, c.pid, c.self), c.end)
        << c.answered << " " << c.pid << " " << c.self;
  }
}

}  // namespace
