// What the XML module offers the program (found by name, see CUpdateList): the items of a list
// file, each a run of fields. The XML parser is loaded with this module, so a start that checks
// for no update never loads it.
#include <QtGlobal>

#include <tinyxml2.h>

extern "C" {

// Called once per field of each item, in file order: item counts the root's child elements from 0;
// name is the field element's name, text its text ("" when it has none).
typedef void (*TovifaxXmlField)(void* context, int item, const char* name, const char* text);

// Reads the file at path (its name in the file system's encoding); 1 when it is XML whose root
// has at least one child element, else 0 and no field is reported.
Q_DECL_EXPORT int TovifaxReadXmlItems(const char* path, TovifaxXmlField field, void* context)
{
    tinyxml2::XMLDocument document;
    if (document.LoadFile(path) != tinyxml2::XML_SUCCESS)
        return 0;
    const tinyxml2::XMLElement* root = document.RootElement();
    if (!root || !root->FirstChildElement())
        return 0;
    int index = 0;
    for (const tinyxml2::XMLElement* item = root->FirstChildElement(); item; item = item->NextSiblingElement(), ++index) {
        for (const tinyxml2::XMLElement* element = item->FirstChildElement(); element; element = element->NextSiblingElement()) {
            const char* text = element->GetText();
            field(context, index, element->Name(), text ? text : "");
        }
    }
    return 1;
}

} // extern "C"
