// Texts from data (gene names, descriptions, experiment and cluster names)
// as cells of the files the engine writes.
//
// Comma-separated files: a text cell is written quoted with an inner quote
// doubled ("TFIIIC ""tau"""); the dataset reader takes a doubled quote
// inside a quoted cell as one quote, so every name comes back as it was.
// Tab-separated files and section items have no quoting: a tab, CR or LF
// inside a text would end the cell or the line, so each becomes a blank.
#pragma once

#include <string>
#include <string_view>

// `text` (null: the empty text) as a quoted comma-separated cell.
std::string csvcell(const char* text);
std::string csvcell(std::string_view text);

// `text` (null: the empty text) with every tab, CR and LF made a blank.
std::string flatcell(const char* text);
std::string flatcell(std::string_view text);
