#include <gtest/gtest.h>

#include "app/Edition.h"

TEST(Edition, Placeholder) { EXPECT_EQ(ProfileFor(1).WindowText, QStringLiteral("ORVLPLAYZhalvar")); }
