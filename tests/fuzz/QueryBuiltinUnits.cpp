/*
 * Provides fixed syntax trees to evaluate queries on, and query texts that call builtin functions.
 * The two embedded units are parsed once, on the first call of fixedUnits, and each tree is
 * flattened by a collector whose declaration and statement walks call each other and share one set
 * of visited addresses. The collected pointers lead into the tree owned by the same FixedUnit, so
 * they last only as long as it does. Seed texts need no parsed unit: they come from an entry's
 * name and parameter types alone.
 */
#include "QueryBuiltinUnits.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/AST/DeclTemplate.h"
#include "clang/AST/ExprCXX.h"
#include "clang/Frontend/ASTUnit.h"
#include "clang/Tooling/Tooling.h"
#include "llvm/ADT/DenseSet.h"

#include <cstdio>
#include <cstdlib>

namespace tarvex::fuzz {

namespace {

// Includes no header, so it must declare all it uses, and an edit that causes a compile error
// makes parseUnit abort. `struct later` stays incomplete on purpose of the null comparison alone,
// and old_style has no prototype, which is why old_style(3) is accepted in C17.
const char kCUnit[] = R"unit(struct point { int x, y; unsigned flag : 1; unsigned : 0; signed wide : 7; };
union number { int i; float f; };
enum color { RED, GREEN = 3, BLUE };
typedef struct point point_t;
typedef enum { ON, OFF } state_t;
struct later;
static int counter;
extern int external_value;
int sum(int n, ...);
int old_style();
static inline int square(int v) { return v * v; }
static int compute(struct point *p, int n, const char *s, struct later *l) {
  int total = 0;
  for (int i = 0; i < n; ++i)
    total += p[i].x * square(p[i].y);
  while (total > 100)
    total /= 2;
  do {
    total--;
  } while (total > 50);
  switch (n) {
  case RED: total++; break;
  case GREEN:
  default: total--;
  }
  if (s && *s == 'a')
    goto done;
  total = total ? total : (int)sizeof(point_t);
  {
    int vla[n > 0 ? n : 1];
    vla[0] = total;
    total += vla[0] + (int)sizeof vla;
  }
  float f = 1.5f;
  double d = f * 2.0 + 'c' + 07 + 0x1p3;
  total += (int)d << 2;
  struct point q = {.x = 1, .y = 2};
  int arr[] = {[2] = 5, 1};
  union number num = {.f = 2.0f};
  total += q.x + arr[0] + _Generic(total, int: 1, default: 2) + num.i;
  total += ({ int t = 3; t; });
  total += l != 0;
  total = -total + ~total + !total;
  total += (&q)->flag + counter++ + --counter;
  total += sizeof(union number) + _Alignof(double);
  total += (int)(long)&compute + __builtin_offsetof(struct point, y);
  static const char text[] = "text" "more";
  total += text[1] + (char)L'x';
  _Static_assert(sizeof(int) >= 2, "int");
  state_t st = OFF;
  total += st == ON;
  void *vp = &total;
  total += *(int *)vp, total++;
done:
  return total + counter + (s ? (int)s[0] : 0) + sum(1, 2.0) + old_style(3);
}
int main(void) { return compute(0, 0, "", 0); }
)unit";

// The loop over {4, 5} requires std::initializer_list, and with no header included the unit has to
// define it. Forward is never defined and later() never gets a body, so an incomplete class and an
// undeduced return type stay in the tree; completing either would lose that case.
const char kCxxUnit[] = R"unit(namespace std {
template <class E> class initializer_list {
  const E *b;
  decltype(sizeof 0) n;
public:
  constexpr initializer_list() noexcept : b(nullptr), n(0) {}
  constexpr const E *begin() const noexcept { return b; }
  constexpr const E *end() const noexcept { return b + n; }
};
} // namespace std
namespace shapes {
class Forward;
struct Base {
  Base() = default;
  explicit Base(int v) : data(v) {}
  virtual ~Base();
  virtual int area() const = 0;
  int data = 0;
protected:
  static int count;
};
struct Square final : Base {
  using Base::Base;
  int area() const override { return data * data; }
  unsigned bits : 3;
  int : 0;
  long long wide : 40;
  operator bool() const { return bits != 0; }
  Square &operator+=(const Square &o) { data += o.data; return *this; }
  friend bool operator==(const Square &a, const Square &b) { return a.data == b.data; }
  friend class Forward;
};
struct Virtual : virtual Base { int area() const override; };
template <typename T> struct Box {
  T value;
  T get() const { return value; }
  template <typename U> U as() const { return U(value); }
  static constexpr int size = sizeof(T);
};
template <> struct Box<void> {};
template <typename T> struct Box<T *> { T *pointer; };
template <typename T, int N = 4> T times(T t) { return t * N; }
template <typename... Ts> int count(Ts... ts) { return sizeof...(ts); }
template <typename T> concept Small = sizeof(T) <= 8;
template <Small T> T smallest(T a, T b) { return a < b ? a : b; }
auto later();
auto deduced() { return 42; }
decltype(auto) forward_ref(int &r) { return (r); }
struct Flags { int a : 4; int : 0; long b : 7; bool c : 1; };
enum class Scoped : short { A, B };
enum Plain { P0, P1 };
union Both { int i; float f; };
using Alias = Box<int>;
typedef Box<long> LongBox;
constexpr int squared(int x) noexcept { return x * x; }
int Base::count = 0;
} // namespace shapes

int use(shapes::Square &sq, shapes::Forward *fwd, int n) {
  auto lambda = [&sq, k = 2](int x) mutable { return sq.area() + x + k++; };
  auto generic = []<typename T>(T a, auto b) { return a + b; };
  shapes::Box<int> box{3};
  shapes::Alias alias{4};
  int r = lambda(1) + box.get() + shapes::times(2) + int(box.as<long>()) + shapes::deduced();
  r += generic(1, 2) + shapes::count(1, 'a', 2.0) + shapes::smallest(3, 4) + shapes::squared(5);
  int arr[] = {1, 2, 3};
  for (int v : arr)
    r += v;
  for (int v : {4, 5})
    r += v;
  try {
    if (n < 0)
      throw shapes::Square();
  } catch (const shapes::Base &e) {
    r += e.data;
  } catch (...) {
    throw;
  }
  r += static_cast<int>(shapes::Scoped::B) + int(sizeof(shapes::Flags)) + int(alignof(shapes::Base));
  shapes::Base *bp = &sq;
  r += dynamic_cast<shapes::Square *>(bp) != nullptr;
  r += reinterpret_cast<long>(fwd) != 0;
  r += const_cast<const shapes::Square &>(sq) == sq;
  if (sq)
    r++;
  sq += sq;
  auto [first, second, third] = arr;
  r += first + second + third + shapes::P1 + alias.value;
  if constexpr (shapes::Box<char>::size == 1)
    r++;
  shapes::Flags flags{1, 2, true};
  r += flags.a + int(flags.b) + flags.c;
  int *p = new int(3);
  r += *p;
  delete p;
  r += shapes::forward_ref(r);
  static_assert(sizeof(shapes::Both) == 4, "both");
  switch (shapes::Plain e = shapes::P0) {
  case shapes::P0: r += e; [[fallthrough]];
  default: break;
  }
  return r + noexcept(r) + (fwd ? 1 : 0);
}
)unit";

/// Collects declarations and statements depth first, each once (a template's
/// specializations, a lambda's class and a function's parameters included).
class NodeCollector {
public:
  explicit NodeCollector(std::vector<std::pair<QueryNodeCategory, const void *>> &out) : out_(out) {}

  void decl(const clang::Decl *d) {
    // Marks the node before descending, so a second route to it ends here. The local `total` of
    // compute, for example, can be met in the function's declaration list and again through its
    // DeclStmt, but is recorded once.
    if (!d || !seen_.insert(d).second)
      return;
    // The address stored is that of the clang::Decl base, so a reader must cast the void pointer
    // back to clang::Decl and only then to a derived class.
    out_.push_back({QueryNodeCategory::Decl, d});
    if (const auto *context = llvm::dyn_cast<clang::DeclContext>(d))
      for (const clang::Decl *inner : context->decls())
        decl(inner);
    if (const auto *f = llvm::dyn_cast<clang::FunctionDecl>(d)) {
      for (const clang::ParmVarDecl *p : f->parameters())
        decl(p);
      // getBody also returns the body of another redeclaration, so this test keeps a body with the
      // declaration that owns it.
      if (f->doesThisDeclarationHaveABody())
        stmt(f->getBody());
      // Member initializers such as data(v) are not part of the body statement and need their own
      // visit.
      if (const auto *ctor = llvm::dyn_cast<clang::CXXConstructorDecl>(f))
        for (const clang::CXXCtorInitializer *init : ctor->inits())
          stmt(init->getInit());
    }
    if (const auto *v = llvm::dyn_cast<clang::VarDecl>(d))
      stmt(v->getInit());
    // Either expression may be absent; stmt ignores the null pointer.
    if (const auto *field = llvm::dyn_cast<clang::FieldDecl>(d)) {
      stmt(field->getInClassInitializer());
      stmt(field->getBitWidth());
    }
    if (const auto *enumerator = llvm::dyn_cast<clang::EnumConstantDecl>(d))
      stmt(enumerator->getInitExpr());
    // A template is not a DeclContext, and implicit instantiations are not listed in the enclosing
    // scope. The call times(2) creates times<int, 4>, which is reached through the template's
    // specializations.
    if (const auto *t = llvm::dyn_cast<clang::FunctionTemplateDecl>(d)) {
      decl(t->getTemplatedDecl());
      for (const clang::FunctionDecl *s : t->specializations())
        decl(s);
    }
    // Box<void> is also declared directly in the namespace, so it is met twice; seen_ drops the
    // repeat.
    if (const auto *t = llvm::dyn_cast<clang::ClassTemplateDecl>(d)) {
      decl(t->getTemplatedDecl());
      for (const clang::ClassTemplateSpecializationDecl *s : t->specializations())
        decl(s);
    }
  }

  // Null is expected here: children() yields empty slots, such as the unused condition variable of
  // a for loop.
  void stmt(const clang::Stmt *s) {
    if (!s || !seen_.insert(s).second)
      return;
    out_.push_back({QueryNodeCategory::Stmt, s});
    for (const clang::Stmt *child : s->children())
      stmt(child);
    // The children of a DeclStmt are expressions such as initializers, not the declared entities,
    // so those are visited separately.
    if (const auto *declStmt = llvm::dyn_cast<clang::DeclStmt>(s))
      for (const clang::Decl *d : declStmt->decls())
        decl(d);
    // The closure class carries the capture fields and the call operator. For the generic lambda
    // that operator is a template, whose instantiation the declaration walk then finds.
    if (const auto *lambda = llvm::dyn_cast<clang::LambdaExpr>(s))
      decl(lambda->getLambdaClass());
  }

private:
  std::vector<std::pair<QueryNodeCategory, const void *>> &out_;
  llvm::DenseSet<const void *> seen_;
};

FixedUnit parseUnit(const char *code, const char *file, std::vector<std::string> arguments) {
  FixedUnit unit;
  unit.ast = clang::tooling::buildASTFromCodeWithArgs(code, arguments, file);
  // A tree can be returned even when the code had errors, so both conditions are checked before
  // any node is collected.
  if (!unit.ast || unit.ast->getDiagnostics().hasErrorOccurred()) {
    std::fprintf(stderr, "the fixed unit %s does not parse\n", file);
    std::abort();
  }
  NodeCollector collector(unit.nodes);
  collector.decl(unit.ast->getASTContext().getTranslationUnitDecl());
  return unit;
}

/// Argument texts of one parameter type, each an expression of that type.
std::vector<std::string> argumentChoices(const QueryType &type) {
  // Node parameters are handled first because their text depends on the class: a NamedDecl
  // parameter gets NamedDecl(currentnode), while the generic ASTNode takes the node without a
  // cast.
  if (type.kind == QueryValueKind::ASTNode) {
    const std::string name = nodeClassName(type.classOrGeneric());
    if (name == "ASTNode")
      return {"currentnode"};
    return {name + "(currentnode)"};
  }
  switch (type.kind) {
  case QueryValueKind::Boolean: return {"true", "false"};
  // The last choice is 2^32 + 1, which does not fit in 32 bits.
  case QueryValueKind::Integral: return {"0", "1", "2", "-1", "4294967297"};
  case QueryValueKind::Floating: return {"1.5"};
  case QueryValueKind::String: return {"\"\"", "\"x\""};
  case QueryValueKind::ASTType:
    // Type arguments are obtained through calls on the current node, each starting from a
    // different node class.
    return {"getType(ValueDecl(currentnode))", "getType(Expr(currentnode))", "getTypeForDecl(TypeDecl(currentnode))",
            "getReturnType(FunctionDecl(currentnode))", "getUnderlyingType(TypedefNameDecl(currentnode))"};
  case QueryValueKind::Location: return {"getLocation(currentnode)", "getEndLoc(Decl(currentnode))", "getEndLoc(Stmt(currentnode))"};
  default: return {"currentnode"};
  }
}

} // namespace

// Defined here, where ASTUnit is complete, because the header only forward-declares it and
// destroying the unique_ptr needs the full class.
FixedUnit::FixedUnit() = default;
FixedUnit::FixedUnit(FixedUnit &&) = default;
FixedUnit::~FixedUnit() = default;

const std::vector<FixedUnit> &fixedUnits() {
  // The static keeps both trees alive until program exit, so node pointers handed out stay valid
  // between inputs. Growing the vector moves a FixedUnit but not the tree it points to.
  static const std::vector<FixedUnit> units = [] {
    std::vector<FixedUnit> parsed;
    // The file extension selects the language, so it has to agree with the -std argument.
    parsed.push_back(parseUnit(kCUnit, "fixed-unit.c", {"-std=gnu17", "-w"}));
    parsed.push_back(parseUnit(kCxxUnit, "fixed-unit.cpp", {"-std=c++20", "-w"}));
    return parsed;
  }();
  return units;
}

// Builds the cross product of the argument choices, with the last parameter varying fastest. A
// Boolean and an Integral parameter give 2 * 5 = 10 calls, from f(true 0) to f(false 4294967297);
// with no parameters the single call f() remains.
std::string builtinSeedText(const BuiltinFunction &entry) {
  std::vector<std::string> calls = {entry.name + "("};
  for (size_t i = 0; i < entry.parameterTypes.size(); ++i) {
    std::vector<std::string> longer;
    for (const std::string &call : calls)
      for (const std::string &argument : argumentChoices(entry.parameterTypes[i]))
        longer.push_back(call + (i ? " " : "") + argument);
    // Each round replaces the unfinished calls with their extensions, so the closing parenthesis
    // is added only after the last parameter.
    calls = std::move(longer);
  }
  std::string text;
  for (const std::string &call : calls)
    text += (text.empty() ? "" : " ") + call + ")";
  return text;
}

} // namespace tarvex::fuzz
