#pragma once

#include <QVariant>
#include <QtGlobal>

// One request of the lane-configuration procedure, owned by LanesConfigSetter.
struct LanesConfigRequest
{
    // 1 lane count, 2 one configuration parameter, 3 begin auto-detection,
    // 4 clear the user configuration, 5 apply the user configuration.
    int kind = 0;
    // Block and parameter of kind 2, else 0.
    uchar block = 0;
    uchar param = 0;
    // The count (kind 1), the parameter's value (kind 2) or the LanesCommand.
    QVariant value;
    // The key under which the client reports the command's states.
    int commandKey = 0;
    // Copies of the command handed to the client's queue that have not yet
    // ended there (cancelled, done or failed).
    int inQueue = 0;
};
