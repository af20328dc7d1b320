#pragma once

#include <QImage>
#include <QStringList>

// The launcher's pictures, decoded ahead of use: one worker thread reads the
// listed resources while the main thread goes on (the toolkit's start-up),
// decodes them in order once the toolkit is up (DecodePreloadedArt), and a
// picture asked for waits only for itself. Call these from the main thread.
void PreloadArt(const QStringList& paths);
// The application object exists: the pictures may be decoded now. Decoding
// while it is being made could crash the start (the decoders' plugin paths).
void DecodePreloadedArt();
// The picture at a resource path: preloaded, or decoded now. Null when
// there is no such picture.
QImage ArtImage(const QString& path);
// Drops the decoded picture at `path`; a later ArtImage decodes it again.
void ForgetArt(const QString& path);
// Waits for the decoding still under way; before the toolkit goes away, as
// a run that ends early would otherwise pull it from under the worker.
void FinishArtPreloads();

QString BitmapPath(int id);  // ":/bitmaps/N.bmp"
QString PngPath(int id);     // ":/png/N.png"

// The pictures are compiled into a static library: registers them once.
void InitArtResources();
