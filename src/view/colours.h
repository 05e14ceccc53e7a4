// Colours in the program's 32-bit encoding: 0x00BBGGRR for an RGB colour, top byte 0xFF
// for a system colour (0xFF00000F is the button face, the usual window background). The
// engine hands these to its view; the view turns them into what the front end draws.
#pragma once

#include <cstdint>

constexpr uint32_t ColourBlack = 0x000000;
constexpr uint32_t ColourRed = 0x0000FF;
constexpr uint32_t ColourGreen = 0x008000;
constexpr uint32_t ColourWhite = 0xFFFFFF;
constexpr uint32_t ColourSilver = 0xC0C0C0;
constexpr uint32_t ColourButtonFace = 0xFF00000F;

// A system colour, and its index (the low byte): the front end's own colour of that role.
constexpr bool IsSystemColour(uint32_t colour) { return (colour >> 24) == 0xFF; }
constexpr int SystemColourIndex(uint32_t colour) { return static_cast<int>(colour & 0xFF); }
// Black text on the button face is the neutral text of a window, which a front end shows in
// its own text colour (white under a dark palette).
constexpr bool IsNeutralText(uint32_t colour, uint32_t background) {
  return colour == ColourBlack && background == ColourButtonFace;
}
