#pragma once

namespace eng::keys {

// Key codes as Input reports them (SDL's key codes, so the SDL backend passes them through
// and code that does not include SDL can still name them). The window maps a gamepad's
// buttons onto these too.
inline constexpr int Return = '\r';
inline constexpr int Escape = 27;
inline constexpr int Space = ' ';
inline constexpr int Num1 = '1', Num2 = '2', Num3 = '3', Num4 = '4';
inline constexpr int Right = 0x4000004F, Left = 0x40000050, Down = 0x40000051, Up = 0x40000052;
inline constexpr int KeypadEnter = 0x40000058;
inline constexpr int KeypadNum1 = 0x40000059;  // then 2, 3, 4 in order

}  // namespace eng::keys
