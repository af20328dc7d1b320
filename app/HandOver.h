#pragma once

#include <QString>
#include <optional>

#include "platform/ProfileFolder.h"

class Desktop;

// Takes the profile at `cachePath` for this launcher and answers the claim
// (off the record when there is no usable folder). When another launcher
// holds it, asks that one to bring its window forward, or tells the user
// that one is running, and answers nothing: this launcher then ends.
std::optional<ProfileClaim> ClaimProfileOrHandOver(Desktop& desktop, const QString& cachePath);

// Asks the launcher listening at `socketPath` to bring its window forward;
// true once it says it did.
bool AskRunningLauncherToRaise(const QString& socketPath, int timeoutMs);

inline const QString kHandedOverTrace =
    QStringLiteral("VexaClient: another launcher runs on this profile, its window was raised\n");
inline const QString kNotHandedOverTrace =
    QStringLiteral("VexaClient: another launcher runs on this profile and did not answer\n");
inline const QString kAlreadyRunningText = QStringLiteral("遊戲已在執行中，請使用已開啟的視窗。");
