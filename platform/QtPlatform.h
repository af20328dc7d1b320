#pragma once

// Installs the real platform facilities: the user's browser, message boxes,
// the save dialog, cookie deletion.
void InstallQtPlatform();
