#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// The player's own activation of a link or a form in a page (a real click,
// or Enter on a focused link), reported by a script in a world of the
// launcher's own, which page scripts can neither see nor imitate.
struct LinkActivation {
  QUrl target;        // the link's address, or the form's action
  bool form = false;  // a submit button: the address gains the form's fields
  qint64 ms = -1;     // when (SteadyClockMs)
};

// A navigation counts as the activation's result for this long after it.
inline constexpr qint64 kLinkActivationMs = 5000;

// The script run in every frame of every page, in the launcher's own world:
// each trusted click on a link (a, area) or a submit button goes out as a
// console line that starts with `token`.
QString LinkWatchScriptSource(const QString& token);

// The activation a console line reports, if it is one of the watch's lines.
std::optional<LinkActivation> ParseLinkReport(const QString& line, const QString& token, qint64 nowMs);

// Whether a navigation to `target` at `nowMs` is that activation's result:
// the link's own address (its fragment aside), or for a form the action's
// address with any query.
bool ActivationLeadsTo(const std::optional<LinkActivation>& activation, const QUrl& target, qint64 nowMs);
