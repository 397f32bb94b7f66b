// The map screens: graphics mode and the compass rose, the world map, its cache in map.grf,
// the bearing line and the results panel.
#pragma once

// Enters graphics mode on a dark grey surface and sets the map centre.
void startgrf();
// Draws the compass ring, its ticks and letters, and the cyan rim circle of the map disc.
void compass();
// Draws the world inside the rim from worldmap.dat: brown land, cyan outlines, blue seas.
void drawmap();
// Saves the finished map screen into map.grf.
void save_map();
// Paints the map saved in map.grf over the whole surface.
void get_map();
// Draws the bearing line to destination[selected]; sets bearing, distance and the pixels.
void drawline();
// Shows the panel and waits for a key; leaves graphics mode and restores the menu unless
// the user asked for the next match.
void results();
