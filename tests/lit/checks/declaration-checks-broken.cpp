// Broken declarations and casts: the front end's errors stand and the declaration, class
// and cast checks stay silent on what could not be understood.
// RUN: cd %S && not %tarvex -e714 -e765 -e526 -e552 -e757 -e759 -e769 -e818 -e843 -e844 -e749 -e751 -e752 -e753 -e754 -e1764 -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' +e956 +e9436 +e9019 +e9076 +e981 +e1773 +e1774 +e679 +e1535 +e1536 +e1537 +e1756 -e2701 -e715 -unit_check declaration-checks-broken.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=warning --implicit-check-not=info --implicit-check-not=note %s

class Holder {
  Missing member;
// CHECK: {{^}}declaration-checks-broken.cpp:[[@LINE-1]]:2: error 5915: unknown type name 'Missing'{{$}}
public:
  Missing &get() { return member; }
// CHECK: {{^}}declaration-checks-broken.cpp:[[@LINE-1]]:2: error 5915: unknown type name 'Missing'{{$}}
  int *cast(const char *p) { return (Unknown *) p; }
// CHECK: {{^}}declaration-checks-broken.cpp:[[@LINE-1]]:37: error 40: use of undeclared identifier 'Unknown'{{$}}
// CHECK: {{^}}declaration-checks-broken.cpp:[[@LINE-2]]:46: error 24: expected expression{{$}}
};
Holder holder;
Undeclared array[3];
// CHECK: {{^}}declaration-checks-broken.cpp:[[@LINE-1]]:0: error 5915: unknown type name 'Undeclared'{{$}}
int value = (int) undeclaredName;
// CHECK: {{^}}declaration-checks-broken.cpp:[[@LINE-1]]:18: error 40: use of undeclared identifier 'undeclaredName'{{$}}
// The variables themselves are understood.
// CHECK: {{^}}declaration-checks-broken.cpp:15:7: note 956: extern variable 'holder' of type 'Holder' is neither const nor atomic{{$}}
// CHECK: {{^}}declaration-checks-broken.cpp:18:4: note 956: extern variable 'value' of type 'int' is neither const nor atomic{{$}}
