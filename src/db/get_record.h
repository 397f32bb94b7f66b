#pragma once

// The entry form of the editor: builds a record in the spare slot and returns 'Y' when the
// user confirmed it; any other result means nothing is to be stored.
char get_record();
