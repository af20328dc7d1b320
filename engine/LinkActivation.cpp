/*
 * Ties a navigation to the player's click that caused it. The injected script writes a console
 * line for a trusted click, ParseLinkReport turns that line into a LinkActivation, and
 * ActivationLeadsTo later compares it with a navigation's target. Script and parser share one line
 * format: token, space, kind letter, space, address.
 */
#include "engine/LinkActivation.h"

#include "engine/ScriptText.h"

namespace {

QUrl WithoutFragment(const QUrl& url) { return url.adjusted(QUrl::RemoveFragment); }

}  // namespace

QString LinkWatchScriptSource(const QString& token) {
  // Capture phase on the window, added before any page script: the page
  // cannot stop it, and a click a script makes (isTrusted false) is no
  // player's.
  return QStringLiteral(
             "(function () {\n"
             "\"use strict\";\n"
             "var token = %1, log = console.debug.bind(console);\n"
             "function activated(e) {\n"
             "  if (!e.isTrusted) return;\n"
             "  var path = e.composedPath();\n"
             "  for (var i = 0; i < path.length; i++) {\n"
             "    var n = path[i], name = n.localName;\n"
             "    if ((name === 'a' || name === 'area') && n.href) { log(token + ' a ' + n.href); return; }\n"
             "    if ((name === 'button' || name === 'input') && n.type === 'submit' && n.form) {\n"
             "      log(token + ' f ' + (n.formAction || n.form.action)); return; }\n"
             "  }\n"
             "}\n"
             // A middle click opens a link too.
             "addEventListener('click', activated, true);\n"
             "addEventListener('auxclick', activated, true);\n"
             "})();\n")
      .arg(JsString(token));
}

std::optional<LinkActivation> ParseLinkReport(const QString& line, const QString& token, qint64 nowMs) {
  // An empty token is refused, since otherwise any line starting with a space would pass this
  // test.
  if (token.isEmpty() || !line.startsWith(token + QLatin1Char(' '))) return std::nullopt;
  const QString rest = line.mid(token.size() + 1);
  // The shortest report is a kind letter, a space and one character of address.
  if (rest.size() < 3 || rest.at(1) != QLatin1Char(' ')) return std::nullopt;
  const QChar kind = rest.at(0);
  if (kind != QLatin1Char('a') && kind != QLatin1Char('f')) return std::nullopt;
  LinkActivation a;
  a.target = QUrl(rest.mid(2), QUrl::StrictMode);
  if (!a.target.isValid() || a.target.isRelative()) return std::nullopt;
  a.form = kind == QLatin1Char('f');
  a.ms = nowMs;
  return a;
}

bool ActivationLeadsTo(const std::optional<LinkActivation>& activation, const QUrl& target, qint64 nowMs) {
  // The time window includes both ends: 5000 ms after the click still counts, 5001 does not, nor
  // does a time before the click.
  if (!activation || activation->ms < 0 || nowMs < activation->ms ||
      nowMs - activation->ms > kLinkActivationMs)
    return false;
  if (!activation->form) return WithoutFragment(activation->target) == WithoutFragment(target);
  // Submitting a form can put its fields into the query, so the query is dropped on both sides and
  // only the rest must match.
  const QUrl action = activation->target.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
  return action == target.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
}
