// Constants of the renderer's arithmetic, each written once.
#pragma once

inline constexpr double kPi = 3.14159265358979323846;
