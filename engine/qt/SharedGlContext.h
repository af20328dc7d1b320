#pragma once

// Qt WebEngine 6.4 to 6.10: the engine's library makes this context with the
// application object unless one is there already.
//
// The GL context the engine shares with the toolkit. Making it loads the GL
// driver (without a GPU, Mesa's software one and its compiler: about 0.1 s),
// which the toolkit would otherwise do while the application object is made,
// before any window can paint. Reserving the context before that object
// exists keeps the toolkit and the engine's library from making their own;
// the engine makes it when it starts, after the first paint.
//
// Only for windows and views that draw without GL (no GPU): nothing but the
// engine uses the context then, so Qt::AA_ShareOpenGLContexts stays unset.
// Call before the QApplication exists; later calls do nothing.
void ReserveSharedGlContext();

// Makes the reserved context (or finds one the toolkit made). True when a
// valid shared context exists; call before the engine's first profile.
bool MakeSharedGlContext();
