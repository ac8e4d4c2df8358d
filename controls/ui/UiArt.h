#pragma once
// Our own cursors and icons of a resource number, from ui/ in the program
// folder (beside the bitmaps that LoadUiBitmap reads).

class wxCursor;
class wxIcon;

// ui/<id>.cur with its hot spot; an invalid cursor when there is none.
wxCursor LoadUiCursor(int id);
// ui/<id>.png or .bmp as an icon; an invalid icon when there is none.
wxIcon LoadUiIcon(int id);
