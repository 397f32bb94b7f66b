#pragma once

// Draws the editor's screen and its first page with window row 1 highlighted; selected 0.
void mk_edit_window();
// The database editor: browse, add, change and delete records; returns on Escape.
void edit_calls();
