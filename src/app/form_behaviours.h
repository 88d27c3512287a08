#pragma once

namespace tarnlow {

// The behaviours that belong to the main window's form itself.
void show_preview_only_tooltip();
void show_encoding_tooltip();
void show_header_line_tooltip();
// The field list has no say while every field is searched.
void follow_every_field_box();
// Each tick shows the credit line, and the web address half a period later.
void alternate_credit_line();

}  // namespace tarnlow
