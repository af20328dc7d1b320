/*
 * Builds the word list from which address-shaped fuzz inputs are pieced together. The editions'
 * own hosts and markers come first, then fixed schemes, separators, escapes and odd characters.
 * The vector is built anew on each call, so ReadNavigation keeps it in a static.
 */
#include "FuzzSupport.h"

#include "browser/NavigationRules.h"
#include "edition/Edition.h"

namespace fuzz {

std::vector<QString> UrlTokens() {
  std::vector<QString> t;
  // Both editions go in whichever one the build has, because a navigation's edition is itself read
  // from the input.
  for (const int edition : {0, 1}) {
    const EditionProfile& p = ProfileFor(edition);
    t.insert(t.end(), {p.WebHost, p.GameServerHost, p.PlayMarker, p.MiniPage, p.GameQuerySuffix});
  }
  // Text picks tokens by index, so adding, removing or reordering entries changes what a saved
  // token-mode input turns into.
  t.insert(t.end(), {kOutsideMarker,
                     QStringLiteral("play"),
                     QStringLiteral("http://"),
                     QStringLiteral("https://"),
                     QStringLiteral("HTTP://"),
                     QStringLiteral("javascript:"),
                     QStringLiteral("file:///"),
                     QStringLiteral("data:text/html,"),
                     QStringLiteral("about:blank"),
                     QStringLiteral("/"),
                     QStringLiteral("?"),
                     QStringLiteral("#"),
                     QStringLiteral("&"),
                     QStringLiteral("="),
                     QStringLiteral("%2F"),
                     QStringLiteral("%2E%2E"),
                     QStringLiteral(".."),
                     QStringLiteral("\\"),
                     QStringLiteral(" "),
                     QStringLiteral("\t"),
                     QStringLiteral("\n"),
                     QStringLiteral("%00"),
                     QStringLiteral("@"),
                     QStringLiteral(":8080"),
                     QStringLiteral("\u00a0"),
                     QStringLiteral("\u0085"),
                     QStringLiteral("\u202e"),
                     QStringLiteral("\U0001F3AE"),
                     QStringLiteral("服务器")});
  return t;
}

}  // namespace fuzz
