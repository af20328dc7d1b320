/*
 * Covers the path from a click or form submission in a page to the navigation it causes. The
 * script from LinkWatchScriptSource carries a token, ParseLinkReport accepts a line that starts
 * with that token and turns it into a timed LinkActivation, and ActivationLeadsTo decides whether
 * a later navigation belongs to it. The tests feed each step by hand, with fixed clock values.
 */
#include <gtest/gtest.h>

#include "engine/LinkActivation.h"
#include "qt_print.h"

namespace {

const QString kToken = QStringLiteral("vexa-link:0f4c");

TEST(LinkActivation, OnlyTheWatchsOwnLinesAreReports) {
  struct Case {
    // A report is the token, a space, "a" for a link or "f" for a form, a space and an absolute
    // address. The token must open the line and match in full, so text that merely quotes it is
    // refused.
    const char* line;
    bool report;
    const char* target;
    bool form;
  };
  const Case cases[] = {
      {"vexa-link:0f4c a http://www.orvlgame.test/news/1?orvltarget=_blank", true,
       "http://www.orvlgame.test/news/1?orvltarget=_blank", false},
      {"vexa-link:0f4c f https://gs.orvlgame.test/login", true, "https://gs.orvlgame.test/login", true},
      {"vexa-link:0f4c a /relative", false, "", false},
      {"vexa-link:0f4c a ", false, "", false},
      {"vexa-link:0f4c x http://a.test/", false, "", false},
      {"vexa-link:0f4cX a http://a.test/", false, "", false},  // another token
      {"vexa-link:0f4 a http://a.test/", false, "", false},
      {"a http://a.test/", false, "", false},
      {"page log: vexa-link:0f4c a http://a.test/", false, "", false},
      {"vexa-link:0f4c a http://a b.test/", false, "", false},
  };
  for (const Case& c : cases) {
    const std::optional<LinkActivation> a = ParseLinkReport(QString::fromUtf8(c.line), kToken, 500);
    ASSERT_EQ(a.has_value(), c.report) << c.line;
    if (!a) continue;
    EXPECT_EQ(a->target, QUrl(QString::fromUtf8(c.target))) << c.line;
    EXPECT_EQ(a->form, c.form) << c.line;
    EXPECT_EQ(a->ms, 500) << c.line;
  }
  // With an empty token this line would fit the format, so an empty token must match nothing.
  EXPECT_FALSE(ParseLinkReport(QStringLiteral(" a http://a.test/"), QString(), 1));
}

TEST(LinkActivation, ANavigationFollowsTheActivationOnlyToItsAddressAndSoon) {
  const LinkActivation link{QUrl(QStringLiteral("http://a.test/news/1?x=1#top")), false, 1000};
  // A form's fields replace the query of its address, so old=1 may become q=dragon; for a link the
  // query must stay the same.
  const LinkActivation form{QUrl(QStringLiteral("http://a.test/search?old=1")), true, 1000};
  struct Case {
    const char* name;
    const LinkActivation* activation;
    const char* target;
    // Both ends of the window count: 1000 + kLinkActivationMs still follows, one millisecond more
    // does not, and neither does 999, which lies before the activation.
    qint64 now;
    bool follows;
  };
  const Case cases[] = {
      {"the link", &link, "http://a.test/news/1?x=1", 1200, true},
      {"the link with another fragment", &link, "http://a.test/news/1?x=1#b", 1200, true},
      {"another query", &link, "http://a.test/news/1?x=2", 1200, false},
      {"another address", &link, "http://evil.test/", 1200, false},
      {"too late", &link, "http://a.test/news/1?x=1", 1000 + kLinkActivationMs + 1, false},
      {"just in time", &link, "http://a.test/news/1?x=1", 1000 + kLinkActivationMs, true},
      {"before it", &link, "http://a.test/news/1?x=1", 999, false},
      {"the form with its fields", &form, "http://a.test/search?q=dragon", 1500, true},
      {"the form elsewhere", &form, "http://a.test/other?q=dragon", 1500, false},
      {"no activation", nullptr, "http://a.test/news/1?x=1", 1200, false},
  };
  for (const Case& c : cases) {
    const std::optional<LinkActivation> a =
        c.activation ? std::optional<LinkActivation>(*c.activation) : std::nullopt;
    EXPECT_EQ(ActivationLeadsTo(a, QUrl(QString::fromUtf8(c.target)), c.now), c.follows) << c.name;
  }
}

TEST(LinkActivation, TheWatchCarriesItsTokenAsAStringLiteral) {
  // The quote and the backslash would end or alter a script string, so the source must hold them
  // escaped and the raw token must not appear.
  const QString token = QStringLiteral("t\"o'k\\en</script>");
  const QString source = LinkWatchScriptSource(token);
  EXPECT_FALSE(source.contains(token));
  EXPECT_TRUE(source.contains(QStringLiteral(R"("t\"o'k\\en</script>")")));
}

}  // namespace
