// The game window's navigation rule and client, both editions: the
// game-server host, or the edition's web host without "play", leaves (for
// the user's browser only right after the user's own press in the window).
#include <QUrl>

#include "FuzzSupport.h"
#include "browser/NavigationRules.h"
#include "browser/VexaGameSimleClient.h"
#include "edition/Edition.h"
#include "platform/ExternalUrl.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceTraces();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  const auto [edition, mainFrame, gesture, redirect, url] = fuzz::ReadNavigation(p);

  const bool hasPlay = url.contains(QLatin1String("play"));
  const QString host = QUrl(url).host().toLower();
  const bool onGameServer = host == BuildHosts().gameServerHost.toLower();
  const bool onWebHost =
      host == (edition != 0 ? BuildHosts().orvlWebHost : BuildHosts().moltWebHost).toLower();
  const bool goOutside = onGameServer || (onWebHost && !hasPlay);
  const GameNavigation n = DecideGameNavigation(edition, url);
  const std::string detail = "edition " + std::to_string(edition) + " url " + fuzz::Show(url);
  FUZZ_CHECK(n.hasPlay == hasPlay, detail);
  FUZZ_CHECK(n.goOutside == goOutside, detail);

  fuzz::WindowRecorder platform;
  QStringList traces;
  SetTraceSink([&traces](const QString& t) { traces << t; });
  auto client = std::make_shared<fuzz::EditionClient<VexaGameSimleClient>>(edition);
  client->SetDelegate(&platform);
  auto browser = std::make_shared<fuzz::RecordingBrowser>();
  // The gesture stands for the user's own press in the window just now.
  if (gesture) browser->userInputMs = SteadyClockMs();
  const bool cancelled = client->OnBeforeBrowse(browser, url, mainFrame, gesture, redirect);
  fuzz::SilenceTraces();
  FUZZ_CHECK(cancelled == goOutside, detail);
  FUZZ_CHECK(traces.size() >= 1 && traces.front() == (hasPlay ? kPlayFoundTrace : kPlayNotFoundTrace),
             detail);
  const bool leaves = goOutside && IsSafeExternalUrl(url) && gesture;
  FUZZ_CHECK(platform.opened.size() == (leaves ? 1u : 0u), detail);
  for (const auto& o : platform.opened) FUZZ_CHECK(o == url, detail);
  FUZZ_CHECK(platform.gameWindows.isEmpty(), detail);
  FUZZ_CHECK(browser->mainFrameLoads.isEmpty() && browser->other == 0 && browser->sent.empty(), detail);
  return 0;
}
