/*
 * Repeats two everyday paths 200 times each, opening and closing a game window and leaving and
 * returning to the mini page, and checks that nothing piles up. Counts of live views and game
 * windows must end where they began, and the game clients must be gone. The launcher's resident
 * memory after the last cycle is compared with a baseline taken at cycle 50. Each cycle waits for
 * its pages to finish loading before the next begins, and its memory figure goes to an optional
 * log shared by both tests.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QTextStream>
#include <memory>
#include <vector>

#include "Harness.h"
#include "browser/VexaGameSimleClient.h"
#include "engine/qt/BrowserPage.h"
#include "engine/qt/BrowserView.h"
#include "game/TitleBarLayout.h"
#include "game/VexaGameView.h"
#include "portal/CVexaClientDlg.h"

using namespace harness;

namespace {

const QString kMini = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/index/91"));
const QString kGame12 = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/mini/play/9112"));
const QString kStatic = (QStringLiteral("http://") + OrvlHost() + QStringLiteral("/static"));

constexpr int kCycles = 200;
// Windows draw through GL (Mesa's software driver here): its pools fill
// over the first few dozen windows, then stay flat. The baseline is taken
// once they have, so that what is measured is growth, not warm-up.
constexpr int kBaselineCycle = 50;
// Resident memory may wobble (allocator, engine caches) but must not climb.
constexpr double kRssTolerance = 1.10;

// The launcher's own resident memory; renderers are other processes.
qint64 RssKib() {
  QFile status(QStringLiteral("/proc/self/status"));
  // Gives -1 when the file cannot be read or has no such line; as a baseline, that fails the
  // tests' check for a value above 0.
  if (!status.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // From "VmRSS:   123456 kB", mid(6) drops the key, trimmed() the padding and split() the unit,
    // which leaves 123456.
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLongLong();
  }
  return -1;
}

// "cycle,rss_kib" for the report script when VEXA_SOAK_CSV names a file.
class RssLog {
 public:
  // Created on first use and kept until the process ends, so both tests write below a single
  // header line.
  static RssLog& Get() {
    static RssLog log;
    return log;
  }
  void Add(int cycle, qint64 kib) {
    // The file is closed when the variable is unset or opening failed; logging then does nothing
    // and the tests run on.
    if (!m_file.isOpen()) return;
    // The temporary stream hands its text to the file at the end of this statement. The flush
    // after it writes the row out at once, so a run that is cut short keeps the rows so far.
    QTextStream(&m_file) << cycle << ',' << kib << '\n';
    m_file.flush();
  }

 private:
  RssLog() {
    const QString path = qEnvironmentVariable("VEXA_SOAK_CSV");
    if (path.isEmpty()) return;
    m_file.setFileName(path);
    if (m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
      QTextStream(&m_file) << "cycle,rss_kib\n";
  }
  QFile m_file;
};

bool ShowsLoaded(BrowserView* view, const QString& url) {
  // Address and readiness are asked in the same poll, because on its own a ready document might
  // still be the previous page.
  return WaitFor([&] { return UrlOf(view) == url && PageReady(view); });
}

class SoakTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (VexaGameView* g : Portal()->findChildren<VexaGameView*>()) g->OnTitleBarCommand(kGameCloseCommand);
    ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0; }));
    Portal()->show();
    if (UrlOf(PortalView()) != kMini) {
      ASSERT_TRUE(LoadAndWait(PortalView(), kMini));
    }
    ASSERT_TRUE(ShowsLoaded(PortalView(), kMini));
    ClearTraces();
  }
};

// The real path each time: the portal page's game link, the game page, the
// close button, the portal back.
TEST_F(SoakTest, GameWindowOpenCloseCyclesLeaveNothingBehind) {
  const int viewsBefore = LiveViews();
  const int gamesBefore = Portal()->OpenGameWindows();
  const QString gameUrl = kGame12 + QStringLiteral("?v=2");
  // Weak pointers let the test watch the clients without keeping them alive; one expires once its
  // last owner lets go.
  std::vector<std::weak_ptr<VexaGameSimleClient>> clients;
  qint64 baseline = -1;

  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    RunJs(PortalView(), QStringLiteral("document.getElementById('game12').click(); true"));
    ASSERT_TRUE(WaitFor([] { return LatestGameWindow() != nullptr; })) << "cycle " << cycle;
    VexaGameView* game = LatestGameWindow();
    ASSERT_TRUE(ShowsLoaded(ViewOf(game), gameUrl)) << "cycle " << cycle;
    clients.push_back(std::dynamic_pointer_cast<VexaGameSimleClient>(ViewOf(game)->Client()));

    game->OnTitleBarCommand(kGameCloseCommand);
    ASSERT_TRUE(WaitFor([] { return Portal()->OpenGameWindows() == 0 && Portal()->isVisible(); }))
        << "cycle " << cycle;

    const qint64 rss = RssKib();
    RssLog::Get().Add(cycle, rss);
    if (cycle == kBaselineCycle) baseline = rss;
  }

  EXPECT_EQ(Portal()->OpenGameWindows(), gamesBefore);
  EXPECT_TRUE(WaitFor([&] { return LiveViews() == viewsBefore; }))
      << LiveViews() << " views, " << viewsBefore << " before";
  int held = 0;
  WaitFor([&] {
    // Counted afresh on each poll, so that after a timeout held is the number still alive and not
    // a running sum.
    held = 0;
    for (const auto& c : clients) held += c.expired() ? 0 : 1;
    return held == 0;
  });
  EXPECT_EQ(held, 0) << "game clients still alive after their windows closed";
  EXPECT_EQ(UrlOf(PortalView()), kMini);

  const qint64 last = RssKib();
  RecordProperty("rss_kib_cycle_20", static_cast<int>(baseline));
  RecordProperty("rss_kib_cycle_200", static_cast<int>(last));
  // Without a usable baseline the limit below would be meaningless, so the test stops here.
  ASSERT_GT(baseline, 0);
  // With a baseline of 200000 KiB, the last reading may be at most 220000.
  EXPECT_LE(last, static_cast<qint64>(baseline * kRssTolerance))
      << "resident memory grew from " << baseline << " KiB after " << kBaselineCycle << " cycles to " << last
      << " KiB after " << kCycles;
}

TEST_F(SoakTest, HomeCommandCyclesReturnToTheMiniPage) {
  const int viewsBefore = LiveViews();
  qint64 baseline = -1;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    // Moves away first, so each home command has a real navigation to make.
    ASSERT_TRUE(LoadAndWait(PortalView(), kStatic)) << "cycle " << cycle;
    Portal()->OnPortalCommand(10013);
    ASSERT_TRUE(ShowsLoaded(PortalView(), kMini)) << "cycle " << cycle;

    const qint64 rss = RssKib();
    // Continues the numbering after the game cycles: cycle 1 is logged as 201 and cycle 200 as
    // 400, so the two tests' rows stay apart.
    RssLog::Get().Add(kCycles + cycle, rss);
    if (cycle == kBaselineCycle) baseline = rss;
  }
  EXPECT_EQ(LiveViews(), viewsBefore);
  EXPECT_EQ(Portal()->OpenGameWindows(), 0);
  EXPECT_TRUE(Portal()->isVisible());

  const qint64 last = RssKib();
  ASSERT_GT(baseline, 0);
  EXPECT_LE(last, static_cast<qint64>(baseline * kRssTolerance))
      << "resident memory grew from " << baseline << " KiB after " << kBaselineCycle << " home commands to "
      << last << " KiB after " << kCycles;
}

}  // namespace

int main(int argc, char** argv) { return harness::Main(argc, argv); }
