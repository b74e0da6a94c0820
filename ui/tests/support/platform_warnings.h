#pragma once

// Keeps out of the test log the offscreen platform's warnings about window
// features it lacks ("This plugin does not support raise()"); they say
// nothing about the calculator. To be called once QtTest has started.
void DropOffscreenPlatformWarnings();
