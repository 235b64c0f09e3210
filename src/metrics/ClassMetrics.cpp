// The subject "class": counts of data members and member functions of every class,
// struct and union definition, and, once all modules are in, the metrics that need the
// records of the member functions (partition, cohesion, response for class).
#include "ast/WalkExtensions.h"
#include "core/InternalError.h"
#include "metrics/BitSet.h"
#include "metrics/FileMetrics.h"
#include "metrics/FunctionMetrics.h"
#include "metrics/MetricBase.h"
#include "metrics/MetricData.h"
#include "metrics/SubjectRegistration.h"

#include "clang/AST/ASTContext.h"
#include "clang/AST/DeclCXX.h"
#include "clang/Basic/SourceManager.h"

#include <cmath>
#include <numeric>

namespace tarvex {

namespace {

// These adapters turn the keys stored in a record into the records themselves at the time a metric
// is read, so a class can refer to entities whose records were filled in later.
std::vector<MetricRecord *> immediateBases(const ClassMetricRecord &r) { return classRecordsOf(r.baseKeys); }
std::vector<MetricRecord *> immediateChildren(const ClassMetricRecord &r) { return classRecordsOf(r.childKeys); }
std::vector<MetricRecord *> memberFunctions(const ClassMetricRecord &r) {
  return functionRecordsOf(r.memberFunctionKeys);
}
double partition(const ClassMetricRecord &r) { return r.instance_data_implementation_partition; }
double lackOfCohesion(const ClassMetricRecord &r) { return r.lack_of_cohesion_in_methods; }
double responseForClass(const ClassMetricRecord &r) { return double(r.responseSet.size()); }

// Asks the first declaration, because the keyword virtual cannot be repeated on a definition
// outside the class. A function that overrides a virtual one counts even when neither virtual nor
// a pure specifier is written on it.
bool isVirtualMethod(const clang::CXXMethodDecl *m) {
  const clang::CXXMethodDecl *first = m->getCanonicalDecl();
  return first->isVirtualAsWritten() || first->isPureVirtual() || first->size_overridden_methods() > 0;
}

bool isStaticMember(const clang::CXXMethodDecl *m) {
  if (m->getCanonicalDecl()->isStatic())
    return true;
  // The language makes member allocation and deallocation functions static even without the
  // keyword, so they are recognized by operator.
  switch (m->getOverloadedOperator()) {
  case clang::OO_New:
  case clang::OO_Delete:
  case clang::OO_Array_New:
  case clang::OO_Array_Delete:
    return true;
  default:
    return false;
  }
}

void countAccess(clang::AccessSpecifier access, uint32_t &pub, uint32_t &prot, uint32_t &priv) {
  // With AS_none ruled out here, the final branch can only mean private.
  TRVX_CHECK(access != clang::AS_none);
  if (access == clang::AS_public)
    ++pub;
  else if (access == clang::AS_protected)
    ++prot;
  else
    ++priv;
}

} // namespace

// Binds each metric name to its source in the record. Plain counts are read straight from a field,
// lists go through the key adapters above, and the partition, cohesion and response values read
// what computeDerivedClassMetrics stores, so they are meaningful only after it has run.
void registerClassMetrics(MetricSubject &subject) {
  using R = ClassMetricRecord;
  const MetricKind count = MetricKind::Count, measure = MetricKind::Measure;
  buildSubject(subject, {
      {"num_lines", countMember<R>(&R::num_lines), count},
      {"num_comment_lines", countMember<R>(&R::num_comment_lines), count},
      {"num_code_lines", countMember<R>(&R::num_code_lines), count},
      {"num_empty_lines", countMember<R>(&R::num_empty_lines), count},
      {"num_non_static_data_members", countMember<R>(&R::num_non_static_data_members), count},
      {"num_non_static_member_functions", countMember<R>(&R::num_non_static_member_functions), count},
      {"immediate_bases", listFunction<R>(immediateBases), MetricKind::Collection},
      {"immediate_children", listFunction<R>(immediateChildren), MetricKind::Collection},
      {"non_static_member_functions", listFunction<R>(memberFunctions), MetricKind::Collection},
      {"num_public_data_members", countMember<R>(&R::num_public_data_members), count},
      {"num_protected_data_members", countMember<R>(&R::num_protected_data_members), count},
      {"num_private_data_members", countMember<R>(&R::num_private_data_members), count},
      {"num_reference_data_members", countMember<R>(&R::num_reference_data_members), count},
      {"num_pointer_data_members", countMember<R>(&R::num_pointer_data_members), count},
      {"num_mutable_data_members", countMember<R>(&R::num_mutable_data_members), count},
      {"instance_data_implementation_partition", numberFunction<R>(partition), measure},
      {"num_public_member_functions", countMember<R>(&R::num_public_member_functions), count},
      {"num_protected_member_functions", countMember<R>(&R::num_protected_member_functions), count},
      {"num_private_member_functions", countMember<R>(&R::num_private_member_functions), count},
      {"num_inline_def_member_functions", countMember<R>(&R::num_inline_def_member_functions), count},
      {"num_virtual_member_functions", countMember<R>(&R::num_virtual_member_functions), count},
      {"num_public_virtual_member_functions", countMember<R>(&R::num_public_virtual_member_functions), count},
      {"num_pure_virtual_member_functions", countMember<R>(&R::num_pure_virtual_member_functions), count},
      {"num_const_member_functions", countMember<R>(&R::num_const_member_functions), count},
      {"lack_of_cohesion_in_methods", numberFunction<R>(lackOfCohesion), measure},
      {"response_for_class", numberFunction<R>(responseForClass), measure},
  });
}

// Fills a record from one class definition; a mere declaration leaves it untouched. Member
// functions and bases are kept as keys, which computeDerivedClassMetrics and the list metrics
// resolve later.
void collectClassMetrics(ClassMetricRecord &r, const clang::RecordDecl *d) {
  if (!d->isCompleteDefinition())
    return;
  r.collected = true;
  const auto *cxx = llvm::dyn_cast<clang::CXXRecordDecl>(d);
  r.name = qualifiedDiagnosticName(d);
  // An entity without a key leaves r.key as it was. The key has to be settled before the class is
  // entered in its file's definedClasses below.
  const std::string key = metricEntityKey(d);
  if (!key.empty())
    r.key = key;
  const clang::SourceManager &sm = d->getASTContext().getSourceManager();
  // For a class that begins inside a macro, the expansion location credits the file that uses the
  // macro, not the one that defines it.
  const clang::SourceLocation begin = sm.getExpansionLoc(d->getBeginLoc());
  if (begin.isValid() && sm.getFileEntryRefForID(sm.getFileID(begin)))
    getFileMetricRecord(metricData(), sm, sm.getFileID(begin)).definedClasses.insert(r.key);
  if (isLibraryDecl(d))
    r.isLibrary = true;

  // The counters restart from zero, so collecting a record again replaces these numbers instead of
  // adding to them.
  r.num_non_static_data_members = r.num_reference_data_members = r.num_pointer_data_members = 0;
  r.num_mutable_data_members = r.num_public_data_members = r.num_protected_data_members = 0;
  r.num_private_data_members = 0;
  for (const clang::FieldDecl *field : d->fields()) {
    ++r.num_non_static_data_members;
    TRVX_CHECK(!field->getType().isNull());
    // The canonical type sees through typedefs: a member declared with an alias of int * counts as
    // a pointer. Pointers to members are a different type class and do not count.
    const clang::QualType type = field->getType().getCanonicalType();
    r.num_reference_data_members += type->isReferenceType();
    r.num_pointer_data_members += type->isPointerType();
    r.num_mutable_data_members += field->isMutable();
    // Fields of a C struct have no access specifier and would fail the check in countAccess, so
    // the three access counts stay 0 for them.
    if (cxx)
      countAccess(field->getAccess(), r.num_public_data_members, r.num_protected_data_members,
                  r.num_private_data_members);
  }

  r.num_non_static_member_functions = r.num_public_member_functions = r.num_protected_member_functions = 0;
  r.num_private_member_functions = r.num_inline_def_member_functions = r.num_virtual_member_functions = 0;
  r.num_public_virtual_member_functions = r.num_pure_virtual_member_functions = 0;
  r.num_const_member_functions = 0;
  if (cxx) {
    for (const clang::CXXMethodDecl *m : cxx->methods()) {
      // Members the compiler declares on its own, such as an unwritten copy constructor, would
      // otherwise inflate the counts.
      if (m->isImplicit())
        continue;
      // Static functions are left out of this count but not of the access counts below: two public
      // functions, one of them static, give 1 here and 2 in num_public_member_functions.
      r.num_non_static_member_functions += !isStaticMember(m);
      const std::string memberKey = metricEntityKey(m);
      if (!memberKey.empty())
        r.memberFunctionKeys.push_back(memberKey);
      r.num_const_member_functions += m->isConst();
      countAccess(m->getAccess(), r.num_public_member_functions, r.num_protected_member_functions,
                  r.num_private_member_functions);
      if (isVirtualMethod(m)) {
        ++r.num_virtual_member_functions;
        r.num_pure_virtual_member_functions += m->isPureVirtual();
        r.num_public_virtual_member_functions += m->getAccess() == clang::AS_public;
      }
      const clang::FunctionDecl *definition = nullptr;
      // The definition must be the first declaration, meaning the body stands in the class itself.
      // An inline function defined after the class has a later declaration as its definition and
      // is not counted.
      if (m->isDefined(definition) && definition == m->getFirstDecl() && m->isInlined())
        ++r.num_inline_def_member_functions;
    }
    for (const clang::CXXBaseSpecifier &base : cxx->bases()) {
      const clang::CXXRecordDecl *baseClass = base.getType()->getAsCXXRecordDecl();
      // A base that depends on a template parameter may name no class yet and is skipped.
      if (!baseClass)
        continue;
      const std::string baseKey = metricEntityKey(baseClass);
      if (!baseKey.empty())
        r.baseKeys.push_back(baseKey);
      // The inheritance link is entered from both ends here, because a base's own definition does
      // not tell which classes derive from it.
      if (ClassMetricRecord *baseRecord = getClassMetricRecord(metricData(), baseClass); baseRecord && !key.empty())
        baseRecord->childKeys.push_back(key);
    }
  }
  setTextLineCounts(r, declSourceText(d));
}

// Computes the metrics that need the function records, so it must run after those have been
// collected. Functions without a record and special members are ignored throughout. As an example
// for the steps below, take functions f using {a, b}, g using {b, c} and h using {d}.
void computeDerivedClassMetrics(MetricData &store, ClassMetricRecord &r) {
  std::vector<const FunctionMetricRecord *> considered;
  for (const std::string &key : r.memberFunctionKeys)
    if (const FunctionMetricRecord *f = findFunctionMetricRecord(store, key); f && !f->isSpecialMember)
      considered.push_back(f);

  // Number the data members the member functions reference; one bit set per function.
  std::map<std::string, uint32_t> memberIndex;
  std::vector<BitSet> sets;
  for (const FunctionMetricRecord *f : considered) {
    BitSet set;
    // try_emplace numbers a new member with the current map size and keeps the number of a known
    // one, so the indexes run from 0 without gaps. In the example a, b, c and d get 0 to 3.
    for (const std::string &member : f->referencedDataMembers)
      set.setBit(memberIndex.try_emplace(member, uint32_t(memberIndex.size())).first->second);
    // A function that references no member still adds its empty set, which is disjoint from every
    // other set in the pair count.
    sets.push_back(std::move(set));
  }

  // Partition: members joined by a function that references both fall into one group.
  const uint32_t members = uint32_t(memberIndex.size());
  std::vector<uint32_t> parent(members);
  std::iota(parent.begin(), parent.end(), 0u);
  // Finds the representative of a group and shortens the path on the way by pointing visited
  // entries at their grandparent.
  auto find = [&](uint32_t x) {
    while (parent[x] != x)
      x = parent[x] = parent[parent[x]];
    return x;
  };
  for (const FunctionMetricRecord *f : considered) {
    int64_t first = -1;
    for (const std::string &member : f->referencedDataMembers) {
      const uint32_t index = memberIndex[member];
      if (first < 0)
        first = index;
      else
        parent[find(index)] = find(uint32_t(first));
    }
  }
  // A group has exactly one member that is its own parent, so counting those counts groups: 2 in
  // the example.
  uint64_t groups = 0;
  for (uint32_t m = 0; m < members; ++m)
    groups += find(m) == m;
  // A single member would make the divisor 0. Otherwise one common group gives 100 and members
  // that are all separate give 0; the example gives 100 * (4 - 2) / 3, rounded to 67.
  if (members == 1)
    r.instance_data_implementation_partition = 100;
  else
    r.instance_data_implementation_partition =
        std::round(100.0 * double(uint64_t(members) - groups) / double(uint64_t(members) - 1));
  // Without referenced members the divisor above wraps around to a huge unsigned value, so the
  // result is set explicitly.
  if (members == 0)
    r.instance_data_implementation_partition = 0;

  // Lack of cohesion: pairs of functions sharing no member less pairs sharing one.
  uint32_t disjoint = 0, sharing = 0;
  for (size_t i = 0; i < sets.size(); ++i)
    for (size_t j = i + 1; j < sets.size(); ++j) {
      if (sets[i].isDisjoint(sets[j]))
        ++disjoint;
      else
        ++sharing;
    }
  // The comparison keeps the unsigned subtraction from wrapping. In the example f and g share b
  // while h shares nothing with either, so 2 disjoint pairs less 1 sharing pair give 1.
  r.lack_of_cohesion_in_methods = disjoint > sharing ? disjoint - sharing : 0;

  // The response set joins the considered functions with the methods they call; responseForClass
  // reports its size.
  for (const FunctionMetricRecord *f : considered)
    r.responseSet.insert(f->key);
  for (const FunctionMetricRecord *f : considered)
    r.responseSet.insert(f->methodCallees.begin(), f->methodCallees.end());
}

} // namespace tarvex
