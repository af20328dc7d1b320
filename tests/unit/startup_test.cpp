#include <gtest/gtest.h>

#include "app/StartupRules.h"

TEST(Startup, Placeholder) { EXPECT_EQ(DirectoryTraceText(QStringLiteral("/a/b")), QStringLiteral("/a")); }
