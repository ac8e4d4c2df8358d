#pragma once
// The two sheets of the file lists that the main window opens: Columns (the
// column layout of every view) and Filters Manager (the user's filters).

class CMainFrame;

// With a document and an active view: the view's layout is saved, a copy of
// its column manager is edited, and OK saves the copy and rebuilds every
// view's columns. Nothing otherwise.
void ShowColumnsSheet(CMainFrame& frame);

// The filters are saved before the sheet; OK saves them again and refills
// the toolbar's choice (the views follow while filtering is on); Cancel
// reads them back.
void ShowFiltersManagerSheet(CMainFrame& frame);
