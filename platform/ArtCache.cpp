#include "platform/ArtCache.h"

#include <future>
#include <map>
#include <mutex>
#include <thread>

static void RegisterArtResources() { Q_INIT_RESOURCE(resources); }

namespace {

struct Preloaded {
  std::map<QString, std::shared_future<QImage>> images;
  std::vector<std::thread> workers;

  ~Preloaded() {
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
  State().workers.emplace_back([promises] {
    for (auto& [path, promise] : *promises) promise.set_value(QImage(path));
  });
}

QImage ArtImage(const QString& path) {
  const auto it = State().images.find(path);
  if (it != State().images.end()) return it->second.get();
  return QImage(path);
}

void ForgetArt(const QString& path) { State().images.erase(path); }

void FinishArtPreloads() {
  for (std::thread& t : State().workers) t.join();
  State().workers.clear();
}

QString BitmapPath(int id) { return QStringLiteral(":/bitmaps/%1.bmp").arg(id); }

QString PngPath(int id) { return QStringLiteral(":/png/%1.png").arg(id); }
