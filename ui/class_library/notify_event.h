#pragma once

#include <functional>

#include <QObject>

// The few names of the original class library that the calculator's code is
// written against.
using TObject = QObject;

// An event handler: the control that raised the event, no result.
using TNotifyEvent = std::function<void(TObject* sender)>;
