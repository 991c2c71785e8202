#include "app/webtools/html_inspector_standin.h"

CQVHtmlInspector::CQVHtmlInspector() = default;

CQVHtmlInspector::~CQVHtmlInspector() = default;
