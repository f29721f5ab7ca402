// Where a redraw's time goes, for timed runs through real input. With
// VESK_FRAME_MARKS naming a file, the edit views note each step of a redraw
// there as "mark <monotonic ns> <step> <worker slot>" (slot -1 off the render
// workers), on the clock of the idle marks (VeskApp.h), so a timed drag can
// line the steps up with its moves. Without it a note costs one test.
#pragma once

// Steps noted: "move" (a mouse move reached an edit view), "gather" (the
// views' shared records are gathered), "views" (the views start drawing
// together), per view "begun", "drawn" (everything queued), "ended" (the
// scene finished and read back), then "together" (every view has ended) and
// "shown" (the pictures are in the windows).
void NoteFrameMark(const char* step);

// Writes out the notes so far; called when the program goes idle.
void FlushFrameMarks();

// Notes from now on go to the file at `path` (nullptr: nowhere), the file
// before it closed; the program's first note opens the one VESK_FRAME_MARKS
// names.
void OpenFrameMarks(const char* path);
