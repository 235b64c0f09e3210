/*
 * Defines the fields of a report in a table guarded by a mutex and turns field names into a set of
 * selected tags. A definition runs from beginDefinition through the add calls, with endArray
 * closing each array, to endDefinition. Whoever finds the table empty fills it; with a filled
 * table the same calls change nothing and return an inert field. selectField then flips tags by
 * name, and completeSelection adds what the choice implies. Nesting is stored as indices into the
 * table, which stay valid when the vector grows.
 */
#include "report/Field.h"

#include "core/InternalError.h"

#include <cstdio>

namespace tarvex::report {

// The match is exact, so `CSV` is refused; on failure the format stays as it was.
bool Report::parseReportFormat(const std::string &word) {
  static const struct {
    const char *word;
    ReportFormatCode code;
  } formats[] = {{"csv", FormatCsv}, {"json", FormatJson}, {"text", FormatText}, {"xml", FormatXml}};
  for (const auto &format : formats)
    if (word == format.word) {
      formatCode = format.code;
      return true;
    }
  return false;
}

Field::Field(int32_t tag, int32_t arrayIndex, FieldKind kind, const std::string &name)
    : kind(kind), name(name), tag(tag), arrayIndex(arrayIndex), itemName(name), csvHeader(name), textHeader(name) {
  TRVX_CHECK((kind == FieldKind::Scalar || kind == FieldKind::Array) && tag != -1);
}

Field &Field::setHidden(bool value) {
  if (kind == FieldKind::None)
    return *this;
  hidden = value;
  // Hiding also removes the field from the defaults; showing it again does not put it back.
  if (value)
    isDefault = false;
  return *this;
}

void Fieldable::beginDefinition() {
  TRVX_CHECK(state_ == DefinitionState::Fresh);
  // The lock is taken before the table is read and is held until endDefinition, so a second
  // definer waits and then sees a complete table.
  building_ = std::unique_lock<std::mutex>(table_->building);
  state_ = table_->fields.empty() ? DefinitionState::Defining : DefinitionState::Defined;
}

Field &Fieldable::addScalar(int32_t tag, const std::string &name) {
  if (state_ != DefinitionState::Defining)
    return inert_;
  std::vector<Field> &fields = table_->fields;
  TRVX_CHECK(name.empty() || !findField(name));
  const int32_t index = int32_t(fields.size());
  fields.emplace_back(tag, currentArray_, FieldKind::Scalar, name);
  // Records the scalar in every enclosing array, not just the nearest. With array 0 around array
  // 1, scalar 2 joins the members of 1, then of 0; the negative index of the outermost array ends
  // the walk.
  for (int32_t array = currentArray_; array >= 0; array = fields[size_t(array)].arrayIndex)
    fields[size_t(array)].members.push_back(index);
  // The reference points into the vector, so a later add may invalidate it; set the field's
  // options at once.
  return fields.back();
}

Field &Fieldable::addField(int32_t tag, const std::string &name) {
  TRVX_CHECK(!name.empty());
  return addScalar(tag, name);
}

Field &Fieldable::addArrayField(int32_t tag, const std::string &name) {
  if (state_ == DefinitionState::Defined)
    return inert_;
  TRVX_CHECK(state_ == DefinitionState::Defining);
  std::vector<Field> &fields = table_->fields;
  TRVX_CHECK(name.empty() || !findField(name));
  fields.emplace_back(tag, currentArray_, FieldKind::Array, name);
  currentArray_ = int32_t(fields.size() - 1);
  return fields.back();
}

Field &Fieldable::addArray(int32_t tag, const std::string &name) {
  TRVX_CHECK(!name.empty());
  return addArrayField(tag, name);
}

Field &Fieldable::addAnonymousArray(int32_t tag) { return addArrayField(tag, ""); }

Field &Fieldable::addLabel(int32_t tag, const std::string &name) {
  if (state_ == DefinitionState::Defined)
    return inert_;
  TRVX_CHECK(currentArray_ >= 0);
  std::vector<Field> &fields = table_->fields;
  // The current size is the index that addScalar is about to give the label, so this must run
  // before the call.
  fields[size_t(currentArray_)].labels.push_back(int32_t(fields.size()));
  Field &label = addScalar(tag, "");
  label.isLabel = true;
  // The name goes here and not into `name`, so findField cannot find a label by it.
  label.itemName = name;
  return label;
}

void Fieldable::endArray(int32_t tag) {
  if (state_ != DefinitionState::Defining)
    return;
  TRVX_CHECK(currentArray_ >= 0);
  std::vector<Field> &fields = table_->fields;
  Field &array = fields[size_t(currentArray_)];
  // Arrays must be closed innermost first, each with its own tag.
  TRVX_CHECK(array.tag == tag);
  array.endIndex = int32_t(fields.size());
  Field end;
  end.kind = FieldKind::ArrayEnd;
  end.name = array.name;
  end.tag = array.tag;
  end.itemName = array.itemName;
  end.arrayIndex = currentArray_;
  end.isDefault = true;
  // Read before the push, which may reallocate the vector and leave `array` dangling.
  const int32_t enclosing = array.arrayIndex;
  fields.push_back(std::move(end));
  currentArray_ = enclosing;
}

void Fieldable::endDefinition() {
  // An array still open fails here. The loop below also requires each unnamed array to have been
  // given an item name.
  TRVX_CHECK(currentArray_ < 0);
  TRVX_CHECK(state_ == DefinitionState::Defining || state_ == DefinitionState::Defined);
  if (state_ == DefinitionState::Defining)
    for (const Field &field : table_->fields)
      TRVX_CHECK(field.kind != FieldKind::Array || !field.name.empty() || !field.itemName.empty());
  state_ = DefinitionState::Complete;
  if (building_.owns_lock())
    building_.unlock();
}

const Field *Fieldable::findField(const std::string &name) const {
  for (const Field &field : table_->fields)
    if ((field.kind == FieldKind::Scalar || field.kind == FieldKind::Array) && field.name == name)
      return &field;
  return nullptr;
}

// Names toggle: with clear bits, naming an array selects it and its scalars, and naming one of
// those scalars afterwards drops it again. Unknown names, and hidden ones unless allowed, return
// false and change nothing.
bool Fieldable::selectField(const std::string &name, bool allowHidden) {
  if (name.empty())
    return false;
  const Field *field = findField(name);
  if (!field || (field->hidden && !allowHidden))
    return false;
  if (field->kind == FieldKind::Array)
    for (int32_t member : field->members)
      selection_.flipBit(uint32_t(table_->fields[size_t(member)].tag));
  selection_.flipBit(uint32_t(field->tag));
  return true;
}

void Fieldable::completeSelection() {
  const std::vector<Field> &fields = table_->fields;
  // Naming a default scalar replaces the defaults; naming only others adds to them. With A and B
  // as default scalars and C not, choosing C gives A, B and C, while choosing A leaves out B
  // unless it is required.
  bool explicitChoice = false;
  for (const Field &field : fields)
    if (field.kind == FieldKind::Scalar && field.isDefault && isSelected(field))
      explicitChoice = true;
  for (const Field &field : fields)
    if (field.tag >= 0 && (explicitChoice ? field.required : field.isDefault))
      selection_.setBit(uint32_t(field.tag));
  // A selected scalar needs its nearest array; the backward walk below then carries this outwards.
  for (const Field &field : fields)
    if (field.kind == FieldKind::Scalar && field.arrayIndex >= 0 && isSelected(field))
      selection_.setBit(uint32_t(fields[size_t(field.arrayIndex)].tag));
  // Inner arrays come after the arrays around them: walked backwards, every array selected
  // here also selects the arrays around it, at any depth.
  for (size_t i = fields.size(); i-- > 0;)
    if (fields[i].kind == FieldKind::Array && fields[i].arrayIndex >= 0 && isSelected(fields[i]))
      selection_.setBit(uint32_t(fields[size_t(fields[i].arrayIndex)].tag));
  // Labels come last, once the set of selected arrays is final.
  for (const Field &field : fields)
    if (field.kind == FieldKind::Array && isSelected(field))
      for (int32_t label : field.labels)
        selection_.setBit(uint32_t(fields[size_t(label)].tag));
}

void Fieldable::writeFieldInformation(std::ostream &out) const {
  out << "\n% Field information:\n% Tag Name               Ary Lbl Dft Rqd  Documentation\n";
  for (const Field &field : table_->fields) {
    if (field.hidden || (field.kind != FieldKind::Scalar && field.kind != FieldKind::Array))
      continue;
    const std::string &shown = field.isLabel ? field.itemName : field.name;
    if (shown.empty())
      continue;
    char tag[16];
    std::snprintf(tag, sizeof tag, "%4d", int(field.tag));
    std::string name = shown;
    // Short names are padded to 18 characters; longer ones are not cut and push the columns to the
    // right.
    if (name.size() < 18)
      name.resize(18, ' ');
    out << "%" << tag << " " << name << (field.kind == FieldKind::Array ? " Ary" : "    ")
        << (field.isLabel ? " Lbl" : "    ") << (field.isDefault ? " Dft" : "    ") << (field.required ? " Rqd" : "    ")
        << "  " << field.documentation << "\n";
  }
}

} // namespace tarvex::report
