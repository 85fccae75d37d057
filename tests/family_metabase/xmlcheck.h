// Reads an XML file back with the system's XML parser (MSXML) so tests can
// prove it well-formed and query it by XPath.
#ifndef XMLCHECK_H
#define XMLCHECK_H

#include <string>

struct XmlDoc;

// Parses the file; null when it is not well-formed (reason in *error).
XmlDoc *xmlLoad(const std::string &path, std::string *error);
void xmlFree(XmlDoc *doc);
// Number of nodes the XPath expression selects.
int xmlCount(XmlDoc *doc, const std::string &xpath);
// Text of the first node selected, "<none>" when none is.
std::string xmlText(XmlDoc *doc, const std::string &xpath);
// Element names of the children of the first node selected, in order.
std::string xmlChildNames(XmlDoc *doc, const std::string &xpath);

#endif
