/*
 * Checks what the render-side app object does when the engine calls into it: the switches it
 * appends, the traces it writes, the login reply it handles and the native calls it passes on. The
 * fake browser records scripts and sent messages, and TraceCapture collects the trace lines, so a
 * test can also see that nothing more happened than it expects.
 */
#include <gtest/gtest.h>

#include "build_config.h"
#include "engine/CommandLine.h"
#include "fakes.h"
#include "qt_print.h"
#include "renderer/LoginExchange.h"
#include "renderer/VexaCefRender.h"
#include "renderer/VexaCefV8Handler.h"

namespace {

// Dashes are part of the name as compared: some switches are expected with them and some without.
struct ExpectedSwitch {
  const char* name;  // exactly as appended
  const char* value;
  bool hasValue;
};

// Lists the switches in the order they must be appended. With a render node there are 6, or 7 when
// VEXA_DISABLE_WEB_SECURITY is set; without one, two more follow at the end.
std::vector<ExpectedSwitch> ExpectedSwitches(bool gpuRenderNode = true) {
  std::vector<ExpectedSwitch> s = {
      {"--device-scale-factor", "1", true},
      {"no-proxy-server", "", false},
      {"--enable-npapi", "", false},
  };
  if (VEXA_DISABLE_WEB_SECURITY) s.push_back({"--disable-web-security", "", false});
  s.push_back({"allow-outdated-plugins", "", false});
  s.push_back({"ppapi-flash-version", "32.0.0.453", true});
  s.push_back({"ppapi-flash-path", "pepflashplayer64_32_0_0_453.dll", true});
  if (!gpuRenderNode) {
    s.push_back({"ignore-gpu-blocklist", "", false});
    s.push_back({"disable-gpu-compositing", "", false});
  }
  return s;
}

TEST(VexaCefRender, SameSwitchesInTheSameOrderForEveryProcessType) {
  for (const bool gpuRenderNode : {true, false}) {
    auto app = std::make_shared<VexaCefRender>(gpuRenderNode);
    const std::vector<ExpectedSwitch> expected = ExpectedSwitches(gpuRenderNode);
    for (const char* type : {"", "renderer", "gpu-process", "zygote", "anything else"}) {
      SCOPED_TRACE(std::string(type) + (gpuRenderNode ? " with a GPU" : " without a GPU"));
      CommandLine cl;
      app->OnBeforeCommandLineProcessing(QString::fromUtf8(type), cl);
      // A wrong count has to stop the test here, because the loop below indexes the actual list by
      // the expected length.
      ASSERT_EQ(cl.Switches().size(), expected.size());
      for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(cl.Switches()[i].name, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(cl.Switches()[i].hasValue, expected[i].hasValue);
        EXPECT_EQ(cl.Switches()[i].value, QString::fromUtf8(expected[i].value));
      }
    }
  }
}

TEST(VexaCefRender, AppendsEvenWhatTheCommandLineAlreadyHas) {
  auto app = std::make_shared<VexaCefRender>(true);
  CommandLine cl;
  cl.AppendSwitch(QStringLiteral("--no-proxy-server"));
  app->OnBeforeCommandLineProcessing(QString(), cl);
  ASSERT_EQ(cl.Switches().size(), ExpectedSwitches().size() + 1);
  // Nothing is merged with what was there: slot 0 holds the switch added above, slot 1 the scale
  // factor and slot 2 the app's own no-proxy-server. The name with dashes and the one without stay
  // separate entries.
  EXPECT_EQ(cl.Switches()[2].name, QStringLiteral("no-proxy-server"));
}

TEST(VexaCefRender, RenderSideCallbacks) {
  auto app = std::make_shared<VexaCefRender>();
  // The app is its own render process handler, so both pointers must lead to the same object.
  EXPECT_EQ(app->GetRenderProcessHandler().get(), static_cast<RenderProcessHandler*>(app.get()));

  TraceCapture traces;
  auto browser = MakeFakeBrowser(1);
  app->OnWebKitInitialized();
  app->OnContextCreated(browser);
  // A null browser must give the same trace as a real one.
  app->OnContextCreated(nullptr);
  EXPECT_EQ(traces.lines,
            (QStringList{QStringLiteral("ClientAppRenderer::OnWebKitInitialized, create js extensions\r\n"),
                         QStringLiteral("ClientAppRenderer::OnContextCreated, create window binding\r\n"),
                         QStringLiteral("ClientAppRenderer::OnContextCreated, create window binding\r\n")}));
  EXPECT_TRUE(browser->Untouched());
}

TEST(VexaCefRender, ReceivesOnlyTheLoginReply) {
  auto app = std::make_shared<VexaCefRender>();
  TraceCapture traces;
  auto browser = MakeFakeBrowser(1);
  ProcessMessage reply(QStringLiteral("login_reply"));
  reply.SetSize(1);
  reply.SetInt(0, 0);
  EXPECT_TRUE(app->OnProcessMessageReceived(browser, reply));
  EXPECT_EQ(traces.lines, QStringList{kLoginOkTrace});
  EXPECT_EQ(browser->scripts, QStringList{kLoginReplyAlert});

  ProcessMessage login(QStringLiteral("login_msg"));
  login.SetSize(2);
  // This is the message the page-side handler sends to the browser process, so on this side it is
  // declined: the result is false and the trace count stays at 1 from the reply.
  EXPECT_FALSE(app->OnProcessMessageReceived(browser, login));
  EXPECT_EQ(traces.lines.size(), 1);
  EXPECT_TRUE(browser->sent.empty());
}

TEST(VexaCefRender, NativeCallsGoThroughTheHandler) {
  auto app = std::make_shared<VexaCefRender>();
  TraceCapture traces;
  QVariant retval;
  // GetId has to answer without a browser, and an unknown name is declined with false.
  EXPECT_TRUE(app->ExecuteNative(nullptr, QStringLiteral("GetId"), {}, retval));
  EXPECT_EQ(retval, QVariant(QStringLiteral("asdasd")));
  EXPECT_FALSE(app->ExecuteNative(nullptr, QStringLiteral("Other"), {}, retval));
}

TEST(VexaCefRender, ExtensionSource) {
  auto app = std::make_shared<VexaCefRender>();
  EXPECT_EQ(kAppExtensionName, QStringLiteral("v8/app"));
  EXPECT_EQ(app->ExtensionSource(), kAppExtensionSource);
  // Runs of spaces inside the script count towards the length, so reformatting it breaks this
  // check as well as the comparison below.
  EXPECT_EQ(kAppExtensionSource.size(), 137);
  EXPECT_EQ(kAppExtensionSource,
            QStringLiteral("var app;if (!app)    app = {};(function() {    app.GetId = function() {        "
                           "native function GetId();        return GetId();    };})();"));
}

}  // namespace
