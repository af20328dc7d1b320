/*
 * Checks that trace text reaches an installed sink unchanged, even when empty, and goes to
 * standard error as UTF-8 once the sink is reset.
 */
#include "platform/Trace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QByteArray>

#include "qt_print.h"

namespace {

TEST(Trace, SinkSeesTheExactTextAndAnEmptySinkRestoresStandardError) {
  QStringList seen;
  SetTraceSink([&seen](const QString& text) { seen << text; });
  Trace(QStringLiteral("a\r\n"));
  Trace(QString());
  Trace(QStringLiteral("下载成功"));
  // The sink refers to the local list, so it must be gone before the test returns.
  SetTraceSink({});
  EXPECT_EQ(seen, (QStringList{QStringLiteral("a\r\n"), QString(), QStringLiteral("下载成功")}));

  // After the reset nothing more reaches the old sink.
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const int savedStderr = ::dup(STDERR_FILENO);
  ::dup2(pipeFds[1], STDERR_FILENO);
  Trace(QStringLiteral("找到了play\n"));
  ::dup2(savedStderr, STDERR_FILENO);
  ::close(savedStderr);
  ::close(pipeFds[1]);
  QByteArray written;
  char buffer[256];
  // The loop ends because both write ends are closed by now; with one still open, read would
  // block.
  ssize_t n;
  while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) written.append(buffer, n);
  ::close(pipeFds[0]);

  EXPECT_EQ(seen.size(), 3);
  EXPECT_EQ(written, QStringLiteral("找到了play\n").toUtf8());
}

}  // namespace
