// The game window's title: GameTitle, a cut of the address from a fixed
// position, then "服".
#include "FuzzSupport.h"
#include "edition/Edition.h"
#include "game/TitleBarLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<QString> tokens = fuzz::UrlTokens();
  FuzzedDataProvider p(data, size);
  const int edition = p.ConsumeIntegral<int>();
  // Long addresses too: the cut positions lie past 37 and 43 units.
  const QString url = fuzz::OneText(p, tokens, 24);
  const QString title = GameTitleText(edition, url);
  const QString head = ProfileFor(edition).GameTitle;
  const QString tail = QStringLiteral("服");
  const std::string detail =
      "edition " + std::to_string(edition) + " url " + fuzz::Show(url) + " title " + fuzz::Show(title);

  FUZZ_CHECK(title.startsWith(head), detail);
  FUZZ_CHECK(title.endsWith(tail), detail);
  FUZZ_CHECK(title.size() >= head.size() + tail.size(), detail);
  const QString cut = title.mid(head.size(), title.size() - head.size() - tail.size());
  const qsizetype start = edition != 0 ? 37 : 43;
  FUZZ_CHECK(url.mid(start, cut.size()) == cut, detail);
  if (edition != 0) {
    FUZZ_CHECK(cut == url.mid(37), detail);
  } else {
    // The last 9 units stay off once the address has 52 or more.
    const qsizetype end = url.size() >= 52 ? url.size() - 9 : url.size();
    FUZZ_CHECK(cut.size() == qMax<qsizetype>(0, end - 43), detail);
  }
  return 0;
}
