// The map screen of one result: graphics mode, the cached map, the bearing line and the
// results panel.
#pragma once

// Enters graphics mode on a dark grey surface and sets the map centre.
void startgrf();
// Paints the cached map over the whole surface.
void get_map();
// Draws the bearing line to destination[selected]; sets bearing, distance and the pixels.
void drawline();
// Shows the panel and waits for a key; leaves graphics mode and restores the menu unless
// the user asked for the next match.
void results();
