/*
 * Adds a script to the profile that is built around a token made from a fresh UUID, which pages
 * read through Token().
 */
#include "engine/qt/QtLinkWatch.h"

#include <QUuid>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "engine/LinkActivation.h"

QtLinkWatch::QtLinkWatch(QWebEngineProfile* profile)
    : QObject(profile),
      m_token(QStringLiteral("vexa-link:") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
  QWebEngineScript script;
  script.setName(QStringLiteral("vexa-link-watch"));
  // A world of the launcher's own: page scripts neither see nor change it.
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  // Being in place from the document's creation, in frames too, it runs before the page's own
  // scripts.
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setRunsOnSubFrames(true);
  script.setSourceCode(LinkWatchScriptSource(m_token));
  profile->scripts()->insert(script);
}
