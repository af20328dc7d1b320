// Process messages: argument reads at any index and type, and the two login
// messages, recognised by their exact names only.
#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <map>
#include <variant>

#include "FuzzSupport.h"
#include "browser/LoginCheck.h"
#include "platform/TraceText.h"
#include "renderer/LoginExchange.h"

namespace {

// Holds the directory that HOME points to. It sits at file scope because QTemporaryDir deletes its
// directory on destruction, and the path has to outlast the initializer for every input that
// follows.
std::unique_ptr<QTemporaryDir> g_home;

// The argon2 check behind "login_msg" takes a tenth of a second; only a
// fixed share of inputs, chosen by their content, pays for it.
bool RunsTheSlowCheck(const uint8_t* data, size_t size) {
  // Hashing the bytes makes the choice repeatable: the same input takes the same path on each run.
  // fromRawData makes no copy, which is fine as the view is gone before data is.
  const QByteArray digest =
      QCryptographicHash::hash(QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size)),
                               QCryptographicHash::Sha1);
  // The first digest byte runs from 0 to 255, so 4 of 256 values pass. Without the unsigned cast,
  // bytes from 0x80 up would be negative where char is signed and would pass too.
  return static_cast<unsigned char>(digest[0]) < 4;  // 1 in 64
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::SilenceTraces();
  // No account store: the credential check refuses at once.
  g_home = std::make_unique<QTemporaryDir>();
  qputenv("HOME", QFile::encodeName(g_home->path()));
  // XDG_CONFIG_HOME takes precedence over HOME for configuration paths, so a value inherited from
  // the environment could otherwise lead to a real account store.
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(g_home->path() + QStringLiteral("/config")));
  return 0;
}

// Applies random writes to a message and to a plain map, compares every read with the map, then
// offers the same message to both login handlers and checks what the recording browser and the
// trace sink received.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Near misses of the real names. The explicit length 10 keeps the trailing NUL, which a
  // comparison that stops at NUL would take for "login_msg".
  static const std::vector<QString> names = {QStringLiteral("login_msg"),
                                             QStringLiteral("login_reply"),
                                             QStringLiteral("LOGIN_MSG"),
                                             QStringLiteral("login_msg "),
                                             QString::fromUtf8("login_msg\0", 10),
                                             QStringLiteral("login_"),
                                             QStringLiteral("msg"),
                                             QStringLiteral("reply"),
                                             QStringLiteral("\u00e9"),
                                             QStringLiteral("\U0001F3AE")};
  FuzzedDataProvider p(data, size);
  struct Write {
    qsizetype index;
    bool isString;
    int value;
  };
  const qsizetype declared = p.ConsumeIntegralInRange<qsizetype>(-4, 16);
  // A negative size counts as none: declared -3 gives argc 0, and then every write below is out of
  // range.
  const qsizetype argc = declared < 0 ? 0 : declared;
  std::vector<Write> writes(p.ConsumeIntegralInRange<size_t>(0, 8));
  for (Write& w : writes) {
    w.index = p.ConsumeIntegralInRange<qsizetype>(-2, argc + 2);
    w.isString = p.ConsumeBool();
    w.value = w.isString ? 0 : p.ConsumeIntegral<int>();
  }
  const bool withBrowser = p.ConsumeBool();
  const qsizetype far = p.ConsumeIntegral<qsizetype>();
  // Raw input: the name, then one line per string written.
  const QStringList texts = fuzz::Texts(p, 0, names, 3);

  ProcessMessage message(texts.value(0));
  message.SetSize(declared);
  std::string detail = "name " + fuzz::Show(message.GetName()) + " size " + std::to_string(declared);
  FUZZ_CHECK(message.GetSize() == argc, detail);

  // The model: what each index should read back as.
  std::map<qsizetype, std::variant<QString, int>> model;
  qsizetype nextString = 1;
  // Later writes to an index replace earlier ones, type included. nextString advances even for an
  // out-of-range write, so writes of string, int, string use texts 1 and 2 wherever they land.
  for (const Write& w : writes) {
    const bool inRange = w.index >= 0 && w.index < argc;
    if (w.isString) {
      const QString s = texts.value(nextString++);
      message.SetString(w.index, s);
      if (inRange) model[w.index] = s;
    } else {
      message.SetInt(w.index, w.value);
      if (inRange) model[w.index] = w.value;
    }
  }
  FUZZ_CHECK(message.GetSize() == argc, detail);
  for (qsizetype index = -2; index < argc + 2; ++index) {
    const auto it = model.find(index);
    // get_if yields null when the slot holds the other type, so an int slot is expected to read as
    // an empty string and a string slot as 0.
    const QString* s = it == model.end() ? nullptr : std::get_if<QString>(&it->second);
    const int* v = it == model.end() ? nullptr : std::get_if<int>(&it->second);
    FUZZ_CHECK(message.GetString(index) == (s ? *s : QString()), detail + " index " + std::to_string(index));
    FUZZ_CHECK(message.GetInt(index) == (v ? *v : 0), detail + " index " + std::to_string(index));
    FUZZ_CHECK(message.IsInt(index) == (v != nullptr), detail + " index " + std::to_string(index));
  }
  // Reads far out of range answer empty.
  if (far < 0 || far >= argc) FUZZ_CHECK(message.GetString(far).isNull() && message.GetInt(far) == 0, detail);

  const bool isMsg = message.GetName() == QLatin1String("login_msg");
  const bool isReply = message.GetName() == QLatin1String("login_reply");
  FUZZ_CHECK(MessageNameIs(message, "login_msg") == isMsg, detail);
  FUZZ_CHECK(MessageNameIs(message, "login_reply") == isReply, detail);

  QStringList traces;
  SetTraceSink([&traces](const QString& t) { traces << t; });
  auto browser = std::make_shared<fuzz::RecordingBrowser>();
  const BrowserPtr target = withBrowser ? BrowserPtr(browser) : BrowserPtr();

  FUZZ_CHECK(HandleLoginReply(target, message) == isReply, detail);
  if (isReply) {
    // Only a status of int 0 accepts; a missing or string status refuses.
    const auto status = model.find(0);
    // The model is asked rather than GetInt(0), which also answers 0 for a missing or string
    // status. Variant equality compares the held type first, so the string "0" does not accept.
    const bool accepted = status != model.end() && status->second == std::variant<QString, int>(0);
    FUZZ_CHECK(traces == QStringList{accepted ? kLoginOkTrace : kLoginFailedTrace}, detail);
    FUZZ_CHECK(browser->scripts == (withBrowser ? QStringList{kLoginReplyAlert} : QStringList{}), detail);
  } else {
    FUZZ_CHECK(traces.isEmpty() && browser->scripts.isEmpty(), detail);
  }
  // The second handler is checked against the same recorders, so what the reply handler left must
  // go first.
  traces.clear();
  browser->scripts.clear();

  // The hash is computed only for "login_msg"; any other name must be declined and goes through
  // each time.
  if (!isMsg || RunsTheSlowCheck(data, size)) {
    FUZZ_CHECK(HandleLoginMessage(target, message) == isMsg, detail);
    if (isMsg) {
      // Only the bounded user name is traced, never the password.
      FUZZ_CHECK(traces == QStringList{BoundedTraceText(QStringLiteral("BrowserProcess, user - "),
                                                        message.GetString(0), QStringLiteral("\r\n"))},
                 detail);
      if (withBrowser) {
        FUZZ_CHECK(browser->sent.size() == 1, detail);
        const auto& reply = browser->sent.front();
        FUZZ_CHECK(reply.target == ProcessId::Renderer, detail);
        FUZZ_CHECK(MessageNameIs(reply.message, "login_reply") && reply.message.GetSize() == 1, detail);
        // No account exists: always refused.
        FUZZ_CHECK(reply.message.GetInt(0) == 1, detail);
      }
    } else {
      FUZZ_CHECK(traces.isEmpty() && browser->sent.empty(), detail);
    }
  }
  // The sink set above refers to the local traces list, so it must not stay installed after this
  // function returns.
  fuzz::SilenceTraces();
  FUZZ_CHECK(browser->mainFrameLoads.isEmpty() && browser->other == 0, detail);
  return 0;
}
