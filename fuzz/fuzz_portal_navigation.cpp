// The portal's navigation rule and client, both editions: the play marker
// alone decides a game link, the outside marker comes second, and only web
// addresses ever leave for the user's browser, and only right after the
// user's own press in the window.
#include "FuzzSupport.h"
#include "browser/NavigationRules.h"
#include "browser/VexaSimleClient.h"
#include "edition/Edition.h"
#include "platform/ExternalUrl.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceTraces();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider p(data, size);
  const auto [edition, mainFrame, gesture, redirect, url] = fuzz::ReadNavigation(p);
  const EditionProfile& profile = ProfileFor(edition);

  const bool play = url.contains(profile.PlayMarker);
  const bool outside = url.contains(kOutsideMarker);
  const PortalNavigation n = DecidePortalNavigation(edition, url);
  const std::string detail = "edition " + std::to_string(edition) + " url " + fuzz::Show(url);
  FUZZ_CHECK((n == PortalNavigation::OpenGameWindow) == play, detail);
  if (!play) FUZZ_CHECK((n == PortalNavigation::OpenOutside) == outside, detail);

  // The client acts on the rule and nothing else.
  fuzz::WindowRecorder platform;
  auto client = std::make_shared<fuzz::EditionClient<VexaSimleClient>>(edition);
  client->SetDelegate(&platform);
  auto browser = std::make_shared<fuzz::RecordingBrowser>();
  // The gesture stands for the user's own press in the window just now.
  if (gesture) browser->userInputMs = SteadyClockMs();
  const bool cancelled = client->OnBeforeBrowse(browser, url, mainFrame, gesture, redirect);
  FUZZ_CHECK(cancelled == (n != PortalNavigation::Load), detail);
  FUZZ_CHECK(platform.gameWindows == (play ? QStringList{url} : QStringList{}), detail);
  const bool leaves = n == PortalNavigation::OpenOutside && IsSafeExternalUrl(url) && gesture;
  FUZZ_CHECK(platform.opened.size() == (leaves ? 1u : 0u), detail);
  for (const auto& o : platform.opened) {
    FUZZ_CHECK(o == url, detail);
    const QString scheme = QUrl(url).scheme();
    FUZZ_CHECK(scheme == QLatin1String("http") || scheme == QLatin1String("https"), detail);
  }
  FUZZ_CHECK(browser->mainFrameLoads.isEmpty() && browser->other == 0 && browser->sent.empty(), detail);
  return 0;
}
