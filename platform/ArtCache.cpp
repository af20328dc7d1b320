#include "platform/ArtCache.h"

#include <QResource>
#include <atomic>
#include <future>
#include <map>
#include <mutex>
#include <thread>

static void RegisterArtResources() { Q_INIT_RESOURCE(resources); }

namespace {

struct Preloaded {
  std::map<QString, std::shared_future<QImage>> images;
  std::vector<std::thread> workers;
  std::promise<void> toolkitUp;
  std::shared_future<void> mayDecode = toolkitUp.get_future().share();
  std::once_flag released;
  // Set when the program ends without FinishArtPreloads: too late to decode.
  std::atomic<bool> abandoned{false};

  void Release() {
    std::call_once(released, [this] { toolkitUp.set_value(); });
  }

  ~Preloaded() {
    abandoned = true;
    Release();
    for (std::thread& t : workers) t.join();
  }
};

Preloaded& State() {
  static Preloaded state;
  return state;
}

}  // namespace

void InitArtResources() {
  static std::once_flag once;
  std::call_once(once, RegisterArtResources);
}

void PreloadArt(const QStringList& paths) {
  InitArtResources();
  auto promises = std::make_shared<std::vector<std::pair<QString, std::promise<QImage>>>>();
  for (const QString& path : paths) {
    if (State().images.count(path)) continue;
    promises->emplace_back(path, std::promise<QImage>());
    State().images.emplace(path, promises->back().second.get_future().share());
  }
  if (promises->empty()) return;
  State().workers.emplace_back([promises, &state = State()] {
    // Only the compiled-in bytes before the toolkit is up: the decoders look
    // up the toolkit's plugin paths, which its start resets without a lock.
    std::vector<QByteArray> bytes;
    for (const auto& entry : *promises) {
      const QResource resource(entry.first);
      bytes.push_back(resource.isValid() ? resource.uncompressedData() : QByteArray());
    }
    state.mayDecode.wait();
    for (std::size_t i = 0; i < promises->size(); ++i) {
      auto& [path, promise] = (*promises)[i];
      if (state.abandoned) {
        promise.set_value(QImage());
      } else {
        // The format as the name gives it, as for a file: guessing from the
        // bytes would load every image plugin.
        const QByteArray format = path.section(QLatin1Char('.'), -1).toLatin1();
        promise.set_value(bytes[i].isEmpty() ? QImage(path) : QImage::fromData(bytes[i], format.constData()));
      }
    }
  });
}

void DecodePreloadedArt() { State().Release(); }

QImage ArtImage(const QString& path) {
  const auto it = State().images.find(path);
  if (it != State().images.end()) {
    // Whoever asks for a picture has the toolkit up; never wait for ever.
    State().Release();
    return it->second.get();
  }
  return QImage(path);
}

void ForgetArt(const QString& path) { State().images.erase(path); }

void FinishArtPreloads() {
  State().Release();
  for (std::thread& t : State().workers) t.join();
  State().workers.clear();
}

QString BitmapPath(int id) { return QStringLiteral(":/bitmaps/%1.bmp").arg(id); }

QString PngPath(int id) { return QStringLiteral(":/png/%1.png").arg(id); }
