// The template definitions at the head of every .X file this plug-in writes:
// each template its data objects use, after the ones it is built of (the
// format allows no forward references), with the standard identifiers.
#pragma once

#include <string>

void AppendXTemplates(std::string& rText, const char* pszLineEnd);
