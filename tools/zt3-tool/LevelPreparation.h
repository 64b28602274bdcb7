#pragma once

class Wavetable;

// Makes a table's band-limited levels ready for the module before it is
// sent. The one place where `device send` and `device restore` prepare
// levels, so that it can hand over to the wavetable operations' own
// preparation as soon as they exist.
void prepareLevelsForSending(Wavetable& table);
